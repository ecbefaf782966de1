#include "base/testi_importi.h"
#include "portfolio/liquidazione.h"
#include "portfolio/registro/esiti_manuali.h"
#include "portfolio/registro/liquidazione_online.h"
#include "portfolio/registro/righe_registro.h"
#include "portfolio/registro/serie_pnl.h"
#include "portfolio/registro/testi_registro.h"
#include "settlement/registro_fonti.h"

#include <gtest/gtest.h>

using namespace quillmere::portfolio;
namespace settlement = quillmere::settlement;
using json = nlohmann::ordered_json;

namespace {

// The given fields overwrite the defaults, so each case states only what differs from an open
// session without legs.
json sessione(const std::string& id, json campi) {
    json s = {{"id", id}, {"stato", "aperta"}, {"match", "Alfa - Beta"}, {"gambe", json::array()}};
    for (auto& [k, v] : campi.items()) {
        s[k] = v;
    }
    return s;
}

// _ordina_sessioni rearranges positions and leaves the document alone. They start in document
// order, which is what ties must keep.
std::vector<std::string> ordine(const json& sessioni, int colonna, bool discendente) {
    std::vector<std::size_t> p;
    for (std::size_t i = 0; i < sessioni.size(); ++i) {
        p.push_back(i);
    }
    _ordina_sessioni(p, sessioni, colonna, discendente);
    std::vector<std::string> ids;
    for (auto i : p) {
        ids.push_back(sessioni[i]["id"]);
    }
    return ids;
}

} // namespace

TEST(OrdinaRegistro, ChiaviVuoteInCodaInEntrambiISensiEPariInOrdineDiDocumento) {
    // Null, an empty string and an absent field all stand for a missing key: b and d cover them
    // for both time and profit. The 0.0 of c is a real value and sorts ahead of them. Sessions a
    // and e tie on both keys.
    const json sessioni = json::array({
        sessione("a", {{"commence_time", "2026-05-02T10:00:00Z"}, {"pnl_realizzato", 2.0}}),
        sessione("b", {{"pnl_realizzato", nullptr}}),
        sessione("c", {{"commence_time", "2026-05-01T10:00:00Z"}, {"pnl_realizzato", 0.0}}),
        sessione("d", {{"commence_time", ""}}),
        sessione("e", {{"commence_time", "2026-05-02T10:00:00Z"},
                       {"pnl_realizzato", 2.0},
                       {"stato", "liquidata"}}),
    });
    struct Caso {
        int colonna;
        bool discendente;
        std::vector<std::string> atteso;
    };
    // Descending is not ascending reversed: a stays before e, and b and d stay last in both. For
    // the result column only e is settled, so the other four tie and keep their order.
    const Caso casi[] = {
        {COL_EVENTO, true, {"a", "e", "c", "b", "d"}},
        {COL_EVENTO, false, {"c", "a", "e", "b", "d"}},
        {COL_PNL, true, {"a", "e", "c", "b", "d"}},
        {COL_PNL, false, {"c", "a", "e", "b", "d"}},
        {COL_RISULTATO, true, {"e", "a", "b", "c", "d"}},
        {COL_RISULTATO, false, {"a", "b", "c", "d", "e"}},
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(ordine(sessioni, c.colonna, c.discendente), c.atteso)
            << "colonna " << c.colonna << " discendente " << c.discendente;
    }
    EXPECT_TRUE(discendente_per_colonna(COL_PNL));
    EXPECT_FALSE(discendente_per_colonna(COL_MATCH));
}

TEST(OrdinaRegistro, EventoPerIstanteNonPerTesto) {
    // As text the New York start comes first and Rome last; as instants Rome is first.
    const json sessioni = json::array({
        sessione("z", {{"commence_time", "2026-05-02T09:30:00Z"}}),
        sessione("roma", {{"commence_time", "2026-05-02T10:00:00+02:00"}}),
        sessione("ny", {{"commence_time", "2026-05-02T05:00:00-04:00"}}),
    });
    EXPECT_EQ(ordine(sessioni, COL_EVENTO, false), (std::vector<std::string>{"roma", "ny", "z"}));
    EXPECT_EQ(ordine(sessioni, COL_EVENTO, true), (std::vector<std::string>{"z", "ny", "roma"}));
}

TEST(PeriodoRegistro, TabellaPerCreazioneBadgePerLiquidazioneAnnullataMai) {
    const QDate oggi = QDate::currentDate();
    const std::string ieri = oggi.addDays(-1).toString(Qt::ISODate).toStdString() + "T12:00:00";
    const std::string adesso = oggi.toString(Qt::ISODate).toStdString() + "T12:00:00";
    json documento = {
        {"sessioni", json::array({
                         sessione("ieri", {{"creata_il", ieri},
                                           {"stato", "liquidata"},
                                           {"liquidata_il", adesso},
                                           {"pnl_realizzato", 5.0}}),
                         sessione("oggi", {{"creata_il", adesso}}),
                         sessione("via", {{"creata_il", adesso}, {"stato", "annullata"}}),
                         sessione("senza", {{"creata_il", "ieri sera"}}),
                     })}};
    CriteriRegistro c = periodo_registro(oggi.year(), oggi.month(), oggi.day(), oggi.year(),
                                         oggi.month(), oggi.day());
    for (const char* filtro : {"tutte", "aperte", "refertate"}) {
        c.filtro = filtro;
        std::vector<std::string> ids;
        for (auto i : righe_registro(documento, c)) {
            ids.push_back(documento["sessioni"][i]["id"]);
        }
        EXPECT_EQ(ids, c.filtro == "refertate" ? std::vector<std::string>{}
                                               : std::vector<std::string>{"oggi"});
    }
    EXPECT_DOUBLE_EQ(pnl_nel_periodo(documento, c.inizio, c.fine)["pnl"].get<double>(), 5.0);
    const auto serie = serie_pnl_cumulato(documento, c.inizio, c.fine);
    ASSERT_EQ(serie.size(), 1u);
    EXPECT_EQ(serie.back().quando.date(), oggi);
}

// One point per settlement, same-day ones too, in time order: each is the register's total up to
// that settlement.
TEST(SeriePnl, UnPuntoPerLiquidazioneFinoAlRealizzatoDelPeriodo) {
    json documento = {{"sessioni", json::array()}};
    const double pnl[] = {3.335, -1.2, 0.004, 7.1, -2.05};
    for (int i = 0; i < 5; ++i) {
        const std::string quando =
            "2026-03-0" + std::to_string(3 - i % 3) + "T1" + std::to_string(i) + ":00:00";
        documento["sessioni"].push_back(sessione(
            std::to_string(i),
            {{"stato", "liquidata"}, {"liquidata_il", quando}, {"pnl_realizzato", pnl[i]}}));
    }
    const CriteriRegistro c = periodo_registro(2026, 3, 1, 2026, 3, 31);
    const auto serie = serie_pnl_cumulato(documento, c.inizio, c.fine);
    std::vector<std::string> ordine;
    for (std::size_t i = 0; i < serie.size(); ++i) {
        ordine.push_back(serie[i].sessione_id);
        if (i > 0) {
            EXPECT_LE(serie[i - 1].quando, serie[i].quando);
        }
        // The point is the P&L of the period that ends at its settlement.
        const auto fino = std::chrono::system_clock::time_point(
            std::chrono::milliseconds(serie[i].quando.toMSecsSinceEpoch()));
        EXPECT_DOUBLE_EQ(serie[i].cumulato,
                         pnl_nel_periodo(documento, c.inizio, fino)["pnl"].get<double>());
    }
    EXPECT_EQ(ordine, (std::vector<std::string>{"2", "1", "4", "0", "3"}));
    EXPECT_DOUBLE_EQ(serie.back().cumulato, pnl_nel_periodo(documento, c.inizio, c.fine)["pnl"]);
    EXPECT_TRUE(serie_pnl_cumulato(documento, periodo_registro(2026, 4, 1, 2026, 4, 2).inizio,
                                   periodo_registro(2026, 4, 1, 2026, 4, 2).fine)
                    .empty());
}

TEST(TestiRegistro, BadgePnlEGambe) {
    const ColoriRegistro& notte = _colori_registro("notte");
    const ColoriRegistro& giorno = _colori_registro("giorno");
    struct Caso {
        json campi;
        std::string testo;
        std::string sfondo_notte;
    };
    const Caso casi[] = {
        {{{"stato", "liquidata"}, {"pnl_realizzato", 0.004}}, "= Pareggio", "#1F2937"},
        {{{"stato", "liquidata"}, {"pnl_realizzato", 0.006}}, "✓ Vinta", "#14532D"},
        {{{"stato", "liquidata"}, {"pnl_realizzato", -0.006}}, "✗ Persa", "#450A0A"},
        {{{"stato", "spezzata"}}, "⚠ Gamba mancante", "#452B08"},
        {{{"stato", "completa"}}, "● In corso", "#1E3A5F"},
    };
    for (const Caso& c : casi) {
        const BadgeRisultato b = _badge_risultato_sessione(sessione("x", c.campi), notte);
        EXPECT_EQ(b.testo, c.testo);
        EXPECT_EQ(b.sfondo, c.sfondo_notte);
    }
    EXPECT_EQ(quillmere::testo_cifra(0.004, 2, quillmere::Segno::sempre), "+0.00");
    EXPECT_EQ(quillmere::testo_cifra(-3.2, 2, quillmere::Segno::sempre), "-3.20");
    EXPECT_EQ(colore_pnl(0.004, giorno), "#64748B");
    EXPECT_EQ(badge_realizzato(5.0, giorno).testo, "Realizzato: +5.00 €");

    json s = sessione("x", {{"stato", "liquidata"}, {"mercato", "12"}});
    s["gambe"] = json::array({
        {{"esito", "1"},
         {"bookmaker", "snai"},
         {"stato", "piazzata"},
         {"stake", 12.5},
         {"quota_giocata", 2.105},
         {"vinta", true}},
        {{"esito", "2"},
         {"bookmaker", "zzz"},
         {"stato", "piazzata"},
         {"stake", 13.5},
         {"quota_alert", 2.0},
         {"vinta", false}},
        {{"esito", "X"}, {"stato", "non_fatta"}, {"stake", 1.0}},
    });
    const std::string html = _html_gambe_registro(s, notte);
    EXPECT_NE(html.find("— 12.50€ @ 2.1"), std::string::npos) << html;
    EXPECT_NE(html.find("@ zzz — 13.50€ @ 2.00"), std::string::npos) << html;
    EXPECT_NE(html.find("color:#4ADE80"), std::string::npos);
    EXPECT_NE(html.find("color:#F87171"), std::string::npos);
    EXPECT_EQ(html.find("non_fatta"), std::string::npos);
    EXPECT_EQ(gambe_visibili(s), 2);
    EXPECT_EQ(_html_gambe_registro(sessione("y", json::object()), notte), "—");
    EXPECT_EQ(altezza_riga_registro(0), 56);
    EXPECT_EQ(_formatta_istante_locale(""), "");
    EXPECT_EQ(_formatta_istante_locale("non una data qualsiasi"), "non una data qua");
    EXPECT_EQ(_formatta_istante_locale("2026-05-02T10:07:09", true), "02/05/2026 10:07:09");
}

TEST(EsitiManuali, TabellaDiPunteggiECaselle) {
    json s = sessione("x", {{"mercato", "U/O 2"}, {"mercato_etichetta", ""}});
    // Under 2 is on two legs, yet it must come out once in the results below.
    s["gambe"] = json::array({{{"esito", "Over 2"}, {"stato", "piazzata"}},
                              {{"esito", "Under 2"}, {"stato", "piazzata"}},
                              {{"esito", "Under 2"}, {"stato", "in_attesa"}}});
    json s25 = sessione("y", {{"mercato", "U/O 2.5"}});
    s25["gambe"] = json::array({{{"esito", "Over 2.5"}, {"stato", "piazzata"}},
                                {{"esito", "Under 2.5"}, {"stato", "piazzata"}}});
    struct Caso {
        const json* sessione;
        SceltaManuale scelta;
        InsiemeEsiti vincenti;
        InsiemeEsiti rimborsati;
    };
    // The two sets in a choice are the outcomes ticked as won and as refunded. With no ticks the
    // score decides: 1-1 equals the line of 2, so both sides are refunded, while 2-1 beats 2.5.
    // Any tick replaces the score, so 3-0 with only a refund tick has no winner. An outcome ticked
    // in both sets is refunded, not won.
    const Caso casi[] = {
        {&s25, {2, 1, {}, {}}, {"Over 2.5"}, {}},
        {&s, {1, 1, {}, {}}, {}, {"Over 2", "Under 2"}},
        {&s, {1, 1, {"Under 2"}, {}}, {"Under 2"}, {}},
        {&s, {3, 0, {}, {"Over 2"}}, {}, {"Over 2"}},
        {&s, {3, 0, {"Over 2", "Under 2"}, {"Under 2"}}, {"Over 2"}, {"Under 2"}},
        {&s, {0, 0, {}, {}}, {"Under 2"}, {}},
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(esiti_vincenti_manuali(*c.sessione, c.scelta), c.vincenti)
            << c.scelta.home_goals << "-" << c.scelta.away_goals;
        EXPECT_EQ(esiti_rimborsati_manuali(*c.sessione, c.scelta), c.rimborsati)
            << c.scelta.home_goals << "-" << c.scelta.away_goals;
    }
}

TEST(LiquidazioneOnline, ChiaveRichiestaEConfigurazione) {
    // A key made only of spaces counts as missing.
    EXPECT_TRUE(manca_chiave_richiesta(
        config_ricerca({{"risultati_api_provider", "rapidapi"}, {"risultati_api_key", "  "}})));
    EXPECT_FALSE(manca_chiave_richiesta(
        config_ricerca({{"risultati_api_provider", "apisports"}, {"risultati_api_key", "k"}})));
    // An empty configuration must still give a usable provider and threshold.
    const ConfigRicerca r = config_ricerca(json::object());
    EXPECT_EQ(r.provider, "auto");
    EXPECT_DOUBLE_EQ(r.soglia, 0.78);
    EXPECT_FALSE(nota_da_risultato(sessione("x", json::object()), std::nullopt));
}
