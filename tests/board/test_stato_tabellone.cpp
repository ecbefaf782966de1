// The board's state without any widget: rows, their life cycle, batches, the stakes left to the
// first reader and the signals a view and the window follow.
#include "board/stato_tabellone.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <QCoreApplication>

using namespace quillmere;
using namespace quillmere::board;

namespace {

class NotificatoreConta final : public Notificatore {
public:
    void _segnala_opportunita(const json& surebet) override {
        chiavi.push_back(surebet.value("id", ""));
    }
    void _segnala_opportunita_insieme(const std::vector<json>& surebet) override {
        ++insieme;
        Notificatore::_segnala_opportunita_insieme(surebet);
    }
    std::vector<std::string> chiavi;
    int insieme = 0;
};

json surebet(const std::string& id, double q1 = 2.10, double q2 = 2.10) {
    json s = json::parse(R"({"sport": "Calcio - Serie A", "match": "Roma vs Lazio",
        "mercato": "U/O 2.5", "commence_time": "2030-01-01T20:00:00Z",
        "gambe": [{"esito": "O", "bookmaker": "snai", "url": "https://snai.example/e",
                   "alternative": [{"bookmaker": "goldbet", "quota": 2.1},
                                   {"bookmaker": "bet365", "quota": 2.1},
                                   {"bookmaker": "lottomatica", "quota": 2.0, "tolta": true}]},
                  {"esito": "U", "bookmaker": "sisal"}]})");
    s["id"] = id;
    s["gambe"][0]["quota"] = q1;
    s["gambe"][1]["quota"] = q2;
    return s;
}

// What the signals told, in order.
struct Ascolto {
    std::vector<std::string> eventi;
    int conteggio = -1;
    int osservati = 0;
    std::vector<QString> gestite;

    explicit Ascolto(StatoTabellone& s) {
        QObject::connect(&s, &StatoTabellone::righe_inserite,
                         [this](const std::vector<std::string>& chiavi) {
                             for (const auto& c : chiavi) {
                                 eventi.push_back("+" + c);
                             }
                         });
        QObject::connect(&s, &StatoTabellone::riga_in_rimozione,
                         [this](const std::string& c) { eventi.push_back("-" + c); });
        QObject::connect(&s, &StatoTabellone::riga_cambiata,
                         [this](const std::string& c, bool forma) {
                             eventi.push_back("~" + c + (forma ? "!" : ""));
                         });
        QObject::connect(&s, &StatoTabellone::conteggio_cambiato, [this](int n) { conteggio = n; });
        QObject::connect(&s, &StatoTabellone::valori_osservati, [this] { ++osservati; });
        QObject::connect(&s, &StatoTabellone::voce_gestita,
                         [this](const QString& id) { gestite.push_back(id); });
    }
};

class Stato : public ::testing::Test {
protected:
    json config{{"budget", 100.0}, {"cooldown_locale_secondi", 120}};
    MappaSaldi saldi;
    double ora = 1'000'000.0;
    NotificatoreConta notifiche;
    StatoTabellone stato{{&config, [this]() -> const MappaSaldi& { return saldi; }, &notifiche,
                          [this] { return ora; },
                          // One turn takes the whole queue, however slow the build or the machine.
                          60'000}};
    Ascolto ascolto{stato};

    const RigaTabellone& riga(const std::string& id) { return *stato.riga(id); }
};

} // namespace

TEST_F(Stato, CicloDiVitaESegnali) {
    stato._on_nuova_surebet(surebet("a"), "1-0", true); // catch-up: dropped
    stato._on_nuova_surebet(json{{"id", "a"}, {"tipo", "a_rischio"}}, "1-1", false);
    EXPECT_EQ(stato.numero_righe(), 0u);
    EXPECT_TRUE(ascolto.eventi.empty());
    EXPECT_EQ(ascolto.gestite, (std::vector<QString>{"1-0", "1-1"}));

    stato._on_nuova_surebet(surebet("a"), "1-2", false);
    EXPECT_EQ(ascolto.eventi, std::vector<std::string>{"+a"});
    EXPECT_EQ(ascolto.conteggio, 1);
    EXPECT_EQ(notifiche.chiavi, std::vector<std::string>{"a"});
    EXPECT_EQ(ascolto.osservati, 1); // sport, market and bookmakers were new
    ora += 60;
    stato._on_nuova_surebet(surebet("a"), "1-3", false);
    EXPECT_EQ(ascolto.osservati, 1);
    EXPECT_EQ(notifiche.chiavi.size(), 1u); // within the cool-down
    ora += 60;
    stato._on_nuova_surebet(surebet("a"), "1-4", false);
    EXPECT_EQ(notifiche.chiavi.size(), 2u);
    EXPECT_EQ(ascolto.eventi.back(), "~a");

    stato._on_nuova_surebet(json{{"id", "a"}, {"tipo", "a_rischio"}, {"gambe_tolte", {"sisal"}}},
                            "1-5", false);
    EXPECT_TRUE(riga("a").a_rischio);
    EXPECT_TRUE(riga("a").gambe[1].tolta);
    EXPECT_EQ(riga("a").gambe[1].testo_evento, "Tolta (era 2.1)");
    EXPECT_TRUE(riga("a").visibile);
    // A full message while at risk keeps the row at risk with the same dropped legs.
    stato._on_nuova_surebet(surebet("a"), "1-6", false);
    EXPECT_EQ(riga("a").gambe[1].testo_evento, "Tolta (era 2.1)");
    stato._on_nuova_surebet(json{{"id", "a"}, {"tipo", "a_rischio"}, {"gambe_tolte", nullptr}},
                            "1-7", false);
    EXPECT_FALSE(riga("a").visibile);
    EXPECT_EQ(ascolto.conteggio, 0);
    stato._on_nuova_surebet(json{{"id", "a"}, {"tipo", "rientro"}}, "1-8", false);
    EXPECT_TRUE(riga("a").visibile);
    EXPECT_EQ(riga("a").gambe[1].testo_evento, "@2.1");

    stato._on_nuova_surebet(json{{"id", "a"}, {"tipo", "rimozione"}}, "1-9", false);
    EXPECT_EQ(ascolto.eventi.back(), "-a");
    EXPECT_EQ(stato.riga("a"), nullptr);
    EXPECT_EQ(ascolto.conteggio, 0);
    // A new row with the same key is new to the notifier too.
    stato._on_nuova_surebet(surebet("a"), "1-10", false);
    EXPECT_EQ(notifiche.chiavi.size(), 3u);
}

TEST_F(Stato, OgniSurebetDecodificataUnaVolta) {
    json s = surebet("c", 2.10, 2.10);
    s["gambe"][1]["scarto_dal_consenso"] = 0.4;
    stato._on_nuova_surebet(s, "1-0", false);
    const RigaTabellone& r = riga("c");
    EXPECT_EQ(r.sport, "Calcio - Serie A");
    EXPECT_EQ(r.mercato, "U/O 2.5");
    ASSERT_EQ(r.gambe.size(), 2u);
    EXPECT_EQ(r.gambe[0].etichetta_esito, "O 2.5");
    EXPECT_EQ(r.gambe[1].etichetta_esito, "U 2.5");
    EXPECT_EQ(r.gambe[1].consiglio, "Prima");
    // The hidden bookmaker is not listed; the dropped alternative shows its own last odds.
    ASSERT_EQ(r.gambe[0].alternative.size(), 2u);
    EXPECT_EQ(r.gambe[0].alternative[0].testo_evento, "@2.1 (stessa quota)");
    EXPECT_EQ(r.gambe[0].alternative[1].testo_evento, "Tolta (era 2.0)");

    // A price move shows against the previous price until a newer move replaces it.
    stato._on_nuova_surebet(surebet("c", 2.05, 2.10), "1-1", false);
    EXPECT_EQ(riga("c").gambe[0].precedente.testo, "\xE2\x96\xBC 2.1");
    EXPECT_EQ(riga("c").gambe[0].precedente.colore, ColoreVariazione::scesa);
    stato._on_nuova_surebet(surebet("c", 2.05, 2.10), "1-2", false);
    EXPECT_EQ(riga("c").gambe[0].precedente.testo, "\xE2\x96\xBC 2.1");
    stato.dimentica_variazioni();
    stato._ricalcola_e_rifiltra_tutto();
    EXPECT_EQ(riga("c").gambe[0].precedente.testo, "");

    // Manual odds change the stakes and the leg, never the stored surebet.
    stato.imposta_quota_manuale("c", 0, 2.30);
    EXPECT_EQ(riga("c").gambe[0].testo_evento, "@2.3");
    EXPECT_EQ(riga("c").surebet["gambe"][0]["quota"], 2.05);
    EXPECT_EQ(gambe_risultato(riga("c"))[0]["quota"], 2.30);
    stato.ripristina_quote_manuali("c");
    EXPECT_TRUE(riga("c").quote_manuali.empty());
    EXPECT_EQ(riga("c").gambe[0].testo_evento, "@2.05");
}

TEST_F(Stato, LottoDiMessaggiInCoda) {
    stato.accoda_messaggio(surebet("x"), "1-0", false);
    stato.accoda_messaggio(surebet("y"), "1-1", false);
    stato.accoda_messaggio(json{{"id", "x"}, {"tipo", "a_rischio"}, {"gambe_tolte", {"sisal"}}},
                           "1-2", false);
    stato.accoda_messaggio(surebet("z"), "1-3", false);
    stato.accoda_messaggio(json{{"id", "z"}, {"tipo", "rimozione"}}, "1-4", false);
    EXPECT_EQ(stato.messaggi_in_coda(), 5u);
    EXPECT_TRUE(ascolto.gestite.empty());
    while (stato.messaggi_in_coda() > 0) {
        QCoreApplication::processEvents();
    }
    // One insertion for the batch, in creation order; the row removed within it never shows.
    EXPECT_EQ(ascolto.eventi, (std::vector<std::string>{"+x", "+y"}));
    EXPECT_TRUE(riga("x").gambe[1].tolta);
    EXPECT_EQ(ascolto.gestite, (std::vector<QString>{"1-0", "1-1", "1-2", "1-3", "1-4"}));
    EXPECT_EQ(notifiche.insieme, 1);
    EXPECT_EQ(notifiche.chiavi, (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(ascolto.conteggio, 2);
}

TEST_F(Stato, RipristinoSenzaNotificheEConRiposo) {
    json vecchia = surebet("v");
    vecchia["trovata_il"] = ora - 3 * 3600;
    json rischio = surebet("r");
    rischio["a_rischio_attivo"] = true;
    rischio["gambe_tolte"] = json::array({"sisal"});
    stato._on_surebet_ripristinate(json::array({vecchia, 42, rischio}));
    EXPECT_EQ(ascolto.eventi, (std::vector<std::string>{"+v", "+r"}));
    EXPECT_TRUE(ascolto.gestite.empty()); // nothing of the snapshot is a stream entry
    EXPECT_TRUE(notifiche.chiavi.empty());
    EXPECT_DOUBLE_EQ(riga("v").primo_avvistamento, ora - 3 * 3600);
    EXPECT_EQ(riga("v").apparsa_dal_vivo, 0.0);
    EXPECT_TRUE(riga("r").gambe[1].tolta);
    EXPECT_FALSE(riga("r").surebet.contains("a_rischio_attivo"));
    // An entry named like the old snapshot marker is an ordinary message.
    stato._on_nuova_surebet(surebet("n"), "ripristino", false);
    EXPECT_EQ(notifiche.chiavi, std::vector<std::string>{"n"});
    ora += 60;
    stato._on_nuova_surebet(surebet("v"), "3-0", false);
    EXPECT_EQ(notifiche.chiavi.size(), 1u);
    ora += 61;
    stato._on_nuova_surebet(surebet("v"), "3-1", false);
    EXPECT_EQ(notifiche.chiavi.size(), 2u);
}

TEST_F(Stato, RicercaRimandataAlPrimoLettore) {
    for (int i = 0; i < 20; ++i) {
        stato._on_nuova_surebet(surebet("s" + std::to_string(i), 2.1 + 0.01 * i, 2.1), "1-0",
                                false);
    }
    config["budget"] = 137.0;
    config["precisione_stake_euro"] = 0.5;
    stato._ricalcola_e_rifiltra_tutto();
    EXPECT_EQ(ascolto.conteggio, 20);
    int in_attesa = 0;
    for (int i = 0; i < 20; ++i) {
        const std::string k = "s" + std::to_string(i);
        in_attesa += stato.riga_senza_ricerca(k)->ricerca_in_attesa ? 1 : 0;
        // The first reader gets the same stakes a search at once gives.
        const RigaTabellone& r = riga(k);
        EXPECT_FALSE(r.ricerca_in_attesa);
        const auto attese = stakes::ottimizza_stakes_roi(r.quote_calcolo, 137.0, 0.5);
        EXPECT_DOUBLE_EQ(r.risultato->stake.budget_reale, attese.budget_reale) << k;
        EXPECT_DOUBLE_EQ(r.risultato->stake.profitto_reale_pct, attese.profitto_reale_pct) << k;
    }
    EXPECT_GT(in_attesa, 0);
}

TEST_F(Stato, NascosteAManoEFiltri) {
    config["soglia_profitto_minimo_locale"] = 10.0;
    stato._on_nuova_surebet(surebet("b"), "2-0", false);
    EXPECT_FALSE(riga("b").visibile);
    EXPECT_TRUE(notifiche.chiavi.empty());
    config["soglia_profitto_minimo_locale"] = 0.0;
    stato._on_nuova_surebet(surebet("b"), "2-1", false);
    EXPECT_TRUE(riga("b").visibile);
    EXPECT_EQ(notifiche.chiavi.size(), 1u); // notified at its first update while visible
    stato.nascondi_a_mano("b");
    EXPECT_EQ(ascolto.conteggio, 0);
    ora += 500;
    stato._on_nuova_surebet(surebet("b"), "2-2", false);
    EXPECT_FALSE(riga("b").visibile);
    EXPECT_EQ(notifiche.chiavi.size(), 1u);
    stato._mostra_nascoste();
    EXPECT_TRUE(riga("b").visibile);
    EXPECT_EQ(ascolto.conteggio, 1);
}

TEST_F(Stato, LeQuoteVecchieSiNascondonoDopoIMinutiScelti) {
    stato._on_nuova_surebet(surebet("a"), "1-1", false);
    stato._on_nuova_surebet(surebet("b"), "1-2", false);
    // No key, as in an older file: off, however old the prices.
    ora += 3600.0;
    stato.aggiorna_inizi_vicini();
    EXPECT_TRUE(stato.riga_visibile("a"));

    config["nascondi_quote_vecchie_minuti"] = 5;
    stato._ricalcola_e_rifiltra_tutto();
    EXPECT_FALSE(stato.riga_visibile("a"));
    EXPECT_EQ(stato.conteggio_visibili(), 0);

    // A message confirms its prices; the other row's stay old.
    stato._on_nuova_surebet(surebet("a"), "1-3", false);
    EXPECT_TRUE(stato.riga_visibile("a"));
    EXPECT_FALSE(stato.riga_visibile("b"));
    EXPECT_EQ(ascolto.conteggio, 1);

    // The clock alone hides it once the limit is passed.
    ora += 299.0;
    stato.aggiorna_inizi_vicini();
    EXPECT_TRUE(stato.riga_visibile("a"));
    ora += 2.0;
    stato.aggiorna_inizi_vicini();
    EXPECT_FALSE(stato.riga_visibile("a"));
    EXPECT_EQ(ascolto.conteggio, 0);

    for (const json& spento : {json(0), json("x"), json(-3), json(nullptr)}) {
        config["nascondi_quote_vecchie_minuti"] = spento;
        stato._ricalcola_e_rifiltra_tutto();
        EXPECT_TRUE(stato.riga_visibile("a")) << spento.dump();
        EXPECT_TRUE(stato.riga_visibile("b")) << spento.dump();
    }
}
