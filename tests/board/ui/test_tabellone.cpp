#include "board/ui/colonne.h"
#include "board/ui/dati_dettaglio_riga.h"
#include "board/ui/filtro_tabellone.h"
#include "board/ui/modello_tabellone.h"
#include "board/ui/tabellone_surebet.h"
#include "support/ui/banco_tabellone.h"

#include <gtest/gtest.h>

#include <QBrush>
#include <QCoreApplication>
#include <QDateTime>
#include <QEnterEvent>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTest>
#include <QTreeView>

using namespace quillmere;
using namespace quillmere::board;

namespace {

// Keeps the id of each surebet notified, in order, so a test can tell both how many notifications
// went out and for which rows.
class NotificatoreConta final : public Notificatore {
public:
    void _segnala_opportunita(const json& surebet) override {
        chiavi.push_back(surebet.value("id", ""));
    }
    std::vector<std::string> chiavi;
};

// Builds a full message with two legs. With the default odds the return is 1 / (1/2.10 + 1/2.10) =
// 1.05 times the stake, a profit of 5%, and equal odds split the budget in half. The thresholds
// and stakes expected in the tests rest on these figures.
json surebet(const std::string& id, double q1 = 2.10, double q2 = 2.10) {
    json s =
        json::parse(R"({"sport": "Calcio - Serie A", "match": "Roma vs Lazio", "mercato": "1X2",
        "commence_time": "2030-01-01T20:00:00Z",
        "gambe": [{"esito": "1", "bookmaker": "snai", "url": "https://snai.example/e"},
                  {"esito": "2", "bookmaker": "sisal"}]})");
    s["id"] = id;
    s["gambe"][0]["quota"] = q1;
    s["gambe"][1]["quota"] = q2;
    return s;
}

class Tabellone : public ::testing::Test {
protected:
    test::Linea riga(const std::string& id) { return banco.riga(id); }
    QStringList ordine() const { return banco.ordine(); }

    // This and the counter below must stay declared before the bench, which keeps a pointer to the
    // one and a callback that writes to the other. Members are destroyed in reverse order, so the
    // bench goes first.
    NotificatoreConta notifiche;
    int salvataggi = 0;
    test::BancoTabellone banco{{.config = {{"budget", 100.0}, {"cooldown_locale_secondi", 120}},
                                .ora = 1'000'000.0,
                                .notificatore = &notifiche,
                                .salva_config = [this] {
                                    ++salvataggi;
                                }}};
};

} // namespace

TEST_F(Tabellone, CicloDiVitaDiUnaRiga) {
    int badge = -1;
    QObject::connect(banco.tabellone.get(), &TabelloneSurebet::conteggio_cambiato,
                     [&](int n) { badge = n; });
    banco.tabellone->_on_nuova_surebet(surebet("a"), "1-0", true); // catch-up: dropped
    EXPECT_TRUE(banco.tabellone->righe().empty());
    banco.tabellone->_on_nuova_surebet(json{{"id", "a"}, {"tipo", "a_rischio"}}, "1-1", false);
    EXPECT_TRUE(banco.tabellone->righe().empty());

    banco.tabellone->_on_nuova_surebet(surebet("a"), "1-2", false);
    EXPECT_EQ(notifiche.chiavi.size(), 1u);
    EXPECT_EQ(badge, 1);
    EXPECT_GT(salvataggi, 0); // the sport, market and bookmakers were discovered
    banco.ora += 60;
    banco.tabellone->_on_nuova_surebet(surebet("a"), "1-3", false);
    EXPECT_EQ(banco.tabellone->righe().size(), 1u);
    EXPECT_EQ(notifiche.chiavi.size(), 1u);
    banco.ora += 60;
    banco.tabellone->_on_nuova_surebet(surebet("a"), "1-4", false);
    EXPECT_EQ(notifiche.chiavi.size(), 2u);

    banco.tabellone->_on_nuova_surebet(
        json{{"id", "a"}, {"tipo", "a_rischio"}, {"gambe_tolte", {"sisal"}}}, "1-5", false);
    test::Linea r = riga("a");
    EXPECT_EQ(r.background(COL_PROFITTO).color(), QColor(0x42, 0x20, 0x06));
    EXPECT_EQ(r.child(1).text(COL_EVENTO_QUOTA), "Tolta (era 2.1)");
    EXPECT_FALSE(r.isHidden());
    // A full message while at risk keeps the row at risk with the same dropped legs.
    banco.tabellone->_on_nuova_surebet(surebet("a"), "1-6", false);
    EXPECT_EQ(r.child(1).text(COL_EVENTO_QUOTA), "Tolta (era 2.1)");
    banco.tabellone->_on_nuova_surebet(
        json{{"id", "a"}, {"tipo", "a_rischio"}, {"gambe_tolte", nullptr}}, "1-7", false);
    EXPECT_TRUE(r.isHidden());
    EXPECT_EQ(badge, 0);
    banco.tabellone->_on_nuova_surebet(json{{"id", "a"}, {"tipo", "rientro"}}, "1-8", false);
    EXPECT_FALSE(r.isHidden());
    EXPECT_EQ(r.child(1).text(COL_EVENTO_QUOTA), "@2.1");
    EXPECT_EQ(r.background(COL_PROFITTO).style(), Qt::NoBrush);

    bool svuotato = false;
    QObject::connect(banco.tabellone.get(), &TabelloneSurebet::dettaglio_da_svuotare,
                     [&] { svuotato = true; });
    banco.tabellone->imposta_chiave_selezionata("a");
    banco.tabellone->_on_nuova_surebet(json{{"id", "a"}, {"tipo", "rimozione"}}, "1-9", false);
    EXPECT_TRUE(banco.tabellone->righe().empty());
    EXPECT_TRUE(svuotato);
    EXPECT_EQ(badge, 0);
    EXPECT_EQ(banco.tabellone->albero()->model()->rowCount(), 0);
    EXPECT_EQ(banco.tabellone->modello().rowCount(), 0);
}

TEST_F(Tabellone, RigaNascostaDaiFiltriNotificaQuandoDiventaVisibile) {
    banco.config["soglia_profitto_minimo_locale"] = 10.0;
    banco.tabellone->_on_nuova_surebet(surebet("b"), "2-0", false);
    EXPECT_TRUE(riga("b").isHidden());
    EXPECT_TRUE(notifiche.chiavi.empty());
    banco.config["soglia_profitto_minimo_locale"] = 0.0;
    banco.tabellone->_on_nuova_surebet(surebet("b"), "2-1", false);
    EXPECT_FALSE(riga("b").isHidden());
    EXPECT_EQ(notifiche.chiavi.size(), 1u);
    // Hidden by hand: stays hidden through updates and never notifies.
    banco.tabellone->nascondi_a_mano("b");
    banco.ora += 500;
    banco.tabellone->_on_nuova_surebet(surebet("b"), "2-2", false);
    EXPECT_TRUE(riga("b").isHidden());
    EXPECT_EQ(notifiche.chiavi.size(), 1u);
    banco.tabellone->_mostra_nascoste();
    EXPECT_FALSE(riga("b").isHidden());
}

TEST_F(Tabellone, RipristinoDelloSnapshot) {
    json vecchia = surebet("v");
    vecchia["trovata_il"] = banco.ora - 3 * 3600;
    json rischio = surebet("r");
    rischio["a_rischio_attivo"] = true;
    rischio["gambe_tolte"] = json::array({"snai"});
    banco.tabellone->_on_surebet_ripristinate(json::array({vecchia, 42, rischio}));
    EXPECT_EQ(ordine(), QStringList({"r", "v"}));
    EXPECT_TRUE(notifiche.chiavi.empty());
    EXPECT_EQ(riga("v").text(COL_TROVATA), "3h");
    EXPECT_EQ(banco.tabellone->a_rischio().count("r"), 1u);
    EXPECT_EQ(riga("r").child(0).text(COL_EVENTO_QUOTA), "Tolta (era 2.1)");
    EXPECT_FALSE(banco.tabellone->record("r")->surebet.contains("a_rischio_attivo"));
    banco.ora += 60;
    banco.tabellone->_on_nuova_surebet(surebet("v"), "3-0", false);
    EXPECT_TRUE(notifiche.chiavi.empty());
    banco.ora += 61;
    banco.tabellone->_on_nuova_surebet(surebet("v"), "3-1", false);
    EXPECT_EQ(notifiche.chiavi.size(), 1u);

    banco.ora += 3600;
    banco.tabellone->_aggiorna_colonna_tempo();
    EXPECT_EQ(riga("v").text(COL_TROVATA), "4h");
    EXPECT_EQ(riga("r").text(COL_TROVATA), "1h");
}

TEST_F(Tabellone, OrdinamentoPerValoreGrezzo) {
    banco.tabellone->_on_nuova_surebet(surebet("alto", 2.3, 2.3), "1-0", false);
    banco.ora += 1;
    banco.tabellone->_on_nuova_surebet(surebet("basso", 2.05, 2.05), "1-1", false);
    EXPECT_EQ(ordine(), QStringList({"basso", "alto"})); // newest on top
    banco.tabellone->_ordina_per_colonna(COL_PROFITTO);
    banco.ora += 1;
    banco.tabellone->_on_nuova_surebet(surebet("medio", 2.2, 2.2), "1-2", false);
    EXPECT_EQ(ordine(), QStringList({"basso", "medio", "alto"}));
    banco.tabellone->_ordina_per_colonna(COL_PROFITTO);
    EXPECT_EQ(ordine(), QStringList({"alto", "medio", "basso"}));
    // Sub-rows keep their building order in a descending sort.
    test::Linea r = riga("alto");
    EXPECT_EQ(r.child(0).data(0, RUOLO_BOOKMAKER_GAMBA).toString(), "snai");

    // Without a start time, the first-seen time places the row.
    json senza = surebet("senza", 2.1, 2.1);
    senza.erase("commence_time");
    senza["trovata_il"] = banco.ora - 1000;
    banco.tabellone->_on_nuova_surebet(senza, "1-3", false);
    banco.tabellone->_ordina_per_colonna(COL_DATA_EVENTO);
    EXPECT_EQ(ordine().indexOf("senza"), 0);
    EXPECT_EQ(banco.tabellone->albero()->header()->sortIndicatorSection(), COL_DATA_EVENTO);
}

TEST_F(Tabellone, AggiornamentoDellaRiga) {
    banco.config["budget"] = 100.0;
    json s = surebet("c", 2.10, 2.10);
    s["importo_massimo_consigliato"] = 50;
    s["gambe"][0]["scarto_dal_consenso"] = 0.4;
    s["gambe"][0]["alternative"] = json::parse(R"([{"bookmaker": "goldbet", "quota": 2.1},
        {"bookmaker": "bet365", "quota": 2.1}, {"bookmaker": "lottomatica", "quota": 2.0, "tolta": true}])");
    banco.tabellone->_on_nuova_surebet(s, "1-0", false);
    test::Linea r = riga("c");
    EXPECT_EQ(r.text(COL_PUNTATA), "50\xE2\x82\xAC");
    EXPECT_TRUE(r.toolTip(COL_RISCHIO).endsWith("puntata limitata a 50\xE2\x82\xAC"));
    ASSERT_EQ(r.childCount(), 2);
    test::Linea g0 = r.child(0);
    ASSERT_EQ(g0.childCount(), 2); // the hidden bookmaker is not listed
    EXPECT_EQ(g0.child(0).text(COL_EVENTO_QUOTA), "@2.1 (stessa quota)");
    EXPECT_EQ(g0.child(0).text(COL_SPORT_BOOK), "= Goldbet");
    EXPECT_EQ(g0.child(1).text(COL_EVENTO_QUOTA), "Tolta (era 2.0)");
    EXPECT_EQ(g0.text(COL_CONSIGLIO_PUNTATA), "Prima");
    EXPECT_EQ(r.child(1).text(COL_CONSIGLIO_PUNTATA), "");
    EXPECT_EQ(g0.text(COL_SPORT_BOOK), "snai"); // no logo: the raw key
    EXPECT_EQ(g0.foreground(COL_SPORT_BOOK).color(), QColor(0x60, 0xA5, 0xFA));
    EXPECT_EQ(g0.data(0, RUOLO_URL_GAMBA).toString(), "https://snai.example/e");
    EXPECT_EQ(g0.data(0, RUOLO_QUOTA_GAMBA).toDouble(), 2.1);
    EXPECT_EQ(g0.font(COL_MERCATO_ESITO).bold(), true);

    banco.config["protezione_puntate_attiva"] = false;
    banco.tabellone->_ricalcola_e_rifiltra_tutto();
    EXPECT_EQ(r.text(COL_PUNTATA), "100\xE2\x82\xAC");

    // Price arrows: down, kept at the same price, then up; a theme change forgets them.
    s = surebet("c", 2.05, 2.10);
    banco.tabellone->_on_nuova_surebet(s, "1-1", false);
    EXPECT_EQ(r.child(0).text(COL_QUOTA_PRECEDENTE), "\xE2\x96\xBC 2.1");
    EXPECT_EQ(r.child(0).foreground(COL_QUOTA_PRECEDENTE).color(), QColor(0xF8, 0x71, 0x71));
    banco.tabellone->_on_nuova_surebet(s, "1-2", false);
    EXPECT_EQ(r.child(0).text(COL_QUOTA_PRECEDENTE), "\xE2\x96\xBC 2.1");
    s = surebet("c", 2.20, 2.10);
    banco.tabellone->_on_nuova_surebet(s, "1-3", false);
    EXPECT_EQ(r.child(0).text(COL_QUOTA_PRECEDENTE), "\xE2\x96\xB2 2.05");
    banco.tabellone->dimentica_variazioni();
    banco.tabellone->_ricalcola_e_rifiltra_tutto();
    EXPECT_EQ(r.child(0).text(COL_QUOTA_PRECEDENTE), "");
}

TEST_F(Tabellone, StakeOltreIlSaldoInRossoUnaVolta) {
    banco.saldi = {{"snai", 50.0}, {"sisal", 1000.0}};
    banco.config["preferisci_book_conti"] = false;
    banco.tabellone->_on_nuova_surebet(surebet("d"), "1-0", false);
    test::Linea g0 = riga("d").child(0);
    ASSERT_EQ(g0.text(COL_PUNTATA), "50\xE2\x82\xAC");
    EXPECT_FALSE(g0.font(COL_PUNTATA).bold());
    EXPECT_EQ(g0.toolTip(COL_PUNTATA), "Disponibile su SNAI: 50 \xE2\x82\xAC");
    banco.saldi["snai"] = 49.0;
    for (int i = 0; i < 3; ++i) {
        banco.tabellone->_ricalcola_e_rifiltra_tutto();
    }
    EXPECT_TRUE(g0.font(COL_PUNTATA).bold());
    EXPECT_EQ(g0.foreground(COL_PUNTATA).color(), QColor(0xF8, 0x71, 0x71));
    EXPECT_EQ(g0.foreground(COL_SPORT_BOOK).color(), QColor(0xF8, 0x71, 0x71));
    EXPECT_EQ(g0.toolTip(COL_SPORT_BOOK).count("Saldo insufficiente"), 1);
    banco.saldi["snai"] = 80.0;
    banco.tabellone->_ricalcola_e_rifiltra_tutto();
    EXPECT_FALSE(g0.font(COL_PUNTATA).bold());
    EXPECT_EQ(g0.foreground(COL_SPORT_BOOK).color(), QColor(0x60, 0xA5, 0xFA));
    EXPECT_FALSE(g0.toolTip(COL_SPORT_BOOK).contains("Saldo insufficiente"));
}

TEST_F(Tabellone, QuoteManualiSopravvivonoFinoAllaQuotaDelloStream) {
    banco.tabellone->_on_nuova_surebet(surebet("m"), "1-0", false);
    banco.tabellone->imposta_chiave_selezionata("m");
    banco.tabellone->imposta_quota_manuale(0, 2.3);
    test::Linea g0 = riga("m").child(0);
    EXPECT_EQ(g0.text(COL_EVENTO_QUOTA), "@2.3");
    EXPECT_EQ(g0.text(COL_QUOTA_PRECEDENTE), "\xE2\x96\xB2 2.1");
    EXPECT_EQ(banco.tabellone->record("m")->surebet["gambe"][0]["quota"], 2.1);
    banco.tabellone->_on_nuova_surebet(surebet("m", 2.2), "1-1", false);
    EXPECT_EQ(banco.tabellone->record("m")->quote_manuali.size(), 1u);
    banco.tabellone->_on_nuova_surebet(surebet("m", 2.3), "1-2", false);
    EXPECT_TRUE(banco.tabellone->record("m")->quote_manuali.empty());
    banco.tabellone->imposta_quota_manuale(1, 2.5);
    banco.tabellone->ripristina_quote_manuali();
    EXPECT_TRUE(banco.tabellone->record("m")->quote_manuali.empty());
}

TEST_F(Tabellone, RimozioneDellaRigaSelezionataNonSelezionaUnAltraSurebet) {
    banco.tabellone->_on_nuova_surebet(surebet("a"), "1-1", false);
    banco.tabellone->_on_nuova_surebet(surebet("b"), "1-2", false);
    banco.tabellone->_on_nuova_surebet(surebet("c"), "1-3", false);
    QTreeView* albero = banco.tabellone->albero();
    albero->setCurrentIndex(banco.tabellone->indice_vista("b"));
    banco.tabellone->imposta_chiave_selezionata("b");
    ASSERT_EQ(albero->selectionModel()->selectedRows().size(), 1);

    banco.tabellone->_on_nuova_surebet(json{{"id", "b"}, {"tipo", "rimozione"}}, "1-4", false);
    EXPECT_TRUE(albero->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_FALSE(albero->currentIndex().isValid());
    EXPECT_FALSE(banco.tabellone->chiave_selezionata().has_value());
}

TEST_F(Tabellone, RicalcoloDopoCambiDiImpostazioniEStato) {
    banco.config["preferisci_book_conti"] = false;
    json s = surebet("e", 2.10, 2.10);
    s["importo_massimo_consigliato"] = 50;
    s["gambe"][0]["alternative"] = json::parse(R"([{"bookmaker": "goldbet", "quota": 2.1}])");
    banco.tabellone->_on_nuova_surebet(s, "1-0", false);
    test::Linea r = riga("e");
    test::Linea g0 = r.child(0);

    banco.tabellone->_ricalcola_e_rifiltra_tutto();
    banco.config["budget"] = 30.0;
    QTreeView* albero = banco.tabellone->albero();
    const QModelIndex g0_vista = banco.tabellone->filtro().mapFromSource(g0.indice());
    albero->collapse(g0_vista);
    banco.tabellone->_ricalcola_e_rifiltra_tutto();
    EXPECT_EQ(r.text(COL_PUNTATA), "30\xE2\x82\xAC");
    EXPECT_EQ(r.data(COL_PUNTATA, RUOLO_VALORE_ORDINAMENTO).toDouble(), 30.0);
    EXPECT_EQ(g0.data(0, RUOLO_STAKE_GAMBA).toDouble(), 15.0);
    EXPECT_EQ(g0.child(0).data(0, RUOLO_STAKE_GAMBA).toDouble(), 15.0);
    EXPECT_EQ(g0.child(0).text(COL_PUNTATA), "15\xE2\x82\xAC");
    EXPECT_TRUE(albero->isExpanded(g0_vista)); // collapsed by hand, expanded again by the refresh

    banco.config["protezione_puntate_attiva"] = false;
    banco.config["budget"] = 200.0;
    banco.tabellone->_ricalcola_e_rifiltra_tutto();
    EXPECT_EQ(r.text(COL_PUNTATA), "200\xE2\x82\xAC");
    EXPECT_FALSE(r.toolTip(COL_RISCHIO).contains("puntata limitata"));

    banco.tabellone->_imposta_rischio_rimozione("e", true, json::array());
    EXPECT_EQ(r.child(1).text(COL_EVENTO_QUOTA), "@2.1");
    banco.tabellone->_imposta_rischio_rimozione("e", true, json::array({"sisal"}));
    banco.tabellone->_ricalcola_e_rifiltra_tutto();
    EXPECT_EQ(r.child(1).text(COL_EVENTO_QUOTA), "Tolta (era 2.1)");
    EXPECT_EQ(r.background(COL_SPORT_BOOK).color(), QColor(0x42, 0x20, 0x06));
    banco.tabellone->_imposta_rischio_rimozione("e", false);
    EXPECT_EQ(r.child(1).text(COL_EVENTO_QUOTA), "@2.1");
    EXPECT_EQ(r.background(COL_SPORT_BOOK).style(), Qt::NoBrush);
}

TEST_F(Tabellone, LExPrincipaleToltaMostraLaSuaQuota) {
    json s = surebet("p", 2.40, 2.10);
    s["gambe"][0]["alternative"] = json::array({{{"bookmaker", "goldbet"}, {"quota", 2.05}}});
    banco.tabellone->_on_nuova_surebet(s, "3-0", false);
    banco.tabellone->_on_nuova_surebet(
        json{{"id", "p"}, {"tipo", "a_rischio"}, {"gambe_tolte", {"snai"}}}, "3-1", false);
    test::Linea gamba = riga("p").child(0);
    ASSERT_EQ(gamba.data(0, RUOLO_BOOKMAKER_GAMBA).toString(), "goldbet");
    ASSERT_GE(gamba.childCount(), 1);
    QStringList testi;
    for (int i = 0; i < gamba.childCount(); ++i) {
        testi << gamba.child(i).text(COL_EVENTO_QUOTA);
    }
    // The former main shows its own last odds, not the new main's 2.05.
    EXPECT_TRUE(testi.contains("Tolta (era 2.4)")) << testi.join(" | ").toStdString();
}

TEST_F(Tabellone, RigaMetaDelDettaglio) {
    struct Caso {
        const char* id;
        json cambi;
        QString atteso_inizio;
        bool con_data;
    };
    const std::vector<Caso> casi = {
        {"m1", json{{"mercato_etichetta", "Esito finale"}}, "Calcio - Serie A · Esito finale · ",
         true},
        {"m2", json::object(), "Calcio - Serie A · 1X2 · ", true},
        {"m3", json{{"sport", ""}, {"mercato", ""}}, "? · ? · ", true},
        {"m4", json{{"commence_time", nullptr}}, "Calcio - Serie A · 1X2 · ?", false},
    };
    for (const auto& c : casi) {
        json s = surebet(c.id);
        s.update(c.cambi);
        banco.tabellone->_on_nuova_surebet(s, QString("5-") + c.id, false);
        const RigaTabellone* r = banco.tabellone->record(c.id);
        ASSERT_TRUE(r && r->risultato) << c.id;
        const QString meta = dati_dettaglio_riga(*r, banco.config).meta;
        EXPECT_TRUE(meta.startsWith(c.atteso_inizio)) << meta.toStdString();
        if (c.con_data) {
            EXPECT_TRUE(meta.endsWith(QDateTime::fromString("2030-01-01T20:00:00Z", Qt::ISODate)
                                          .toLocalTime()
                                          .toString("dd/MM HH:mm")))
                << meta.toStdString();
        } else {
            EXPECT_EQ(meta, c.atteso_inizio);
        }
    }
}

TEST_F(Tabellone, SportDellAvvisoRitiro) {
    struct Caso {
        json cambi;
        std::string atteso;
    };
    // The canonical sport first, else the filter key, else the label as received.
    const std::vector<Caso> casi = {
        {json{{"sport", "Partite speciali"}, {"sport_base", "Tennis"}}, "Tennis"},
        {json{{"sport", "Tennis - ATP Vienna"}}, "Tennis"},
        {json{{"sport", "Freccette"}}, "Freccette"},
    };
    int n = 0;
    for (const auto& c : casi) {
        const std::string id = "w" + std::to_string(n++);
        json s = surebet(id);
        s.update(c.cambi);
        banco.tabellone->_on_nuova_surebet(s, QString("6-%1").arg(n), false);
        const RigaTabellone* r = banco.tabellone->record(id);
        ASSERT_TRUE(r && r->risultato) << id;
        EXPECT_EQ(dati_dettaglio_riga(*r, banco.config).sport, c.atteso) << id;
    }
}

TEST_F(Tabellone, ConIlPuntatoreSopraLeRigheNuoveAspettano) {
    QTreeView* albero = banco.tabellone->albero();
    albero->resize(900, 400);
    albero->show();
    banco.tabellone->imposta_attesa_massima_ms(150);
    auto* segno = albero->viewport()->findChild<QLabel*>("labNuoveInAttesa");
    ASSERT_NE(segno, nullptr);
    const auto sopra = [albero](bool dentro) {
        QEvent leave(QEvent::Leave);
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QCoreApplication::sendEvent(albero, dentro ? static_cast<QEvent*>(&enter) : &leave);
    };
    banco.tabellone->_on_nuova_surebet(surebet("a"), "1-0", false);

    sopra(true);
    banco.tabellone->_on_nuova_surebet(surebet("n"), "1-1", false);
    // Waiting counts as shown: notified and counted, but not yet under the pointer.
    EXPECT_EQ(notifiche.chiavi, (std::vector<std::string>{"a", "n"}));
    EXPECT_EQ(banco.tabellone->conteggio_visibili(), 2);
    EXPECT_EQ(ordine(), QStringList({"a"}));
    EXPECT_FALSE(segno->isHidden());
    EXPECT_EQ(segno->text().trimmed(), "1 nuove");
    sopra(false);
    EXPECT_EQ(ordine(), QStringList({"n", "a"}));
    EXPECT_TRUE(segno->isHidden());

    // At most the pause while the pointer stays; a row gone meanwhile never shows.
    sopra(true);
    banco.tabellone->_on_nuova_surebet(surebet("m"), "1-2", false);
    banco.tabellone->_on_nuova_surebet(surebet("z"), "1-3", false);
    banco.tabellone->_on_nuova_surebet(json{{"id", "z"}, {"tipo", "rimozione"}}, "1-4", false);
    EXPECT_EQ(segno->text().trimmed(), "1 nuove");
    EXPECT_EQ(ordine(), QStringList({"n", "a"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ordine().size() == 3; }, 2000));
    EXPECT_EQ(ordine(), QStringList({"m", "n", "a"}));
    // Asked for (a click on its notification), a waiting row goes in at once.
    banco.tabellone->imposta_attesa_massima_ms(60'000);
    banco.tabellone->_on_nuova_surebet(surebet("k"), "1-5", false);
    EXPECT_FALSE(banco.tabellone->indice_vista("k").isValid());
    banco.tabellone->fai_entrare_in_attesa();
    EXPECT_TRUE(banco.tabellone->indice_vista("k").isValid());
    EXPECT_TRUE(segno->isHidden());
    sopra(false);
}
