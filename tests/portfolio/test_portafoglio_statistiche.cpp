#include "portfolio/vornic_portafoglio.h"
#include "support/portafoglio_generato.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace quillmere::portfolio;
using quillmere::test::GambaGenerata;
using quillmere::test::PortafoglioGenerato;
using quillmere::test::SessioneGenerata;

namespace {

// The reference works in whole cents from what the generator placed, not from the document.
struct Somme {
    int sessioni = 0;
    std::int64_t volume = 0;
    std::int64_t pnl = 0;
};

// Exact decimal rounding of a / 1000 to a whole number, ties to even.
std::int64_t millesimi_a_centesimi(std::int64_t prodotto) {
    std::int64_t q = prodotto / 1000;
    const std::int64_t resto = prodotto % 1000;
    if (resto > 500 || (resto == 500 && q % 2 != 0)) {
        ++q;
    }
    return q;
}

std::int64_t pnl_della_gamba(const GambaGenerata& g) {
    if (g.rimborsata) {
        return 0;
    }
    return g.vinta
               ? millesimi_a_centesimi(g.stake_centesimi * g.quota_millesimi) - g.stake_centesimi
               : -g.stake_centesimi;
}

struct Riferimento {
    Somme totale;
    std::map<std::string, Somme> per_bookmaker, per_sport, per_mercato, per_mese;
    int aperte = 0;
    std::int64_t in_gioco = 0;
    std::int64_t atteso = 0;
    int senza_atteso = 0;
    double somma_clv = 0;
    int gambe_clv = 0;
};

std::string sport_di_prova(const std::string& s) {
    const auto p = s.find(" - ");
    const std::string r = s.substr(0, p);
    return r.empty() ? "?" : r;
}

void sessione_liquidata(Riferimento& r, const SessioneGenerata& s) {
    Somme sessione;
    sessione.sessioni = 1;
    std::set<std::string> libri;
    bool alert_noti = true;
    std::map<std::string, std::int64_t> ritorno_atteso;
    for (const std::string& e : s.esiti) {
        ritorno_atteso[e] = 0;
    }
    for (const GambaGenerata& g : s.gambe) {
        sessione.volume += g.stake_centesimi;
        sessione.pnl += pnl_della_gamba(g);
        Somme& b = r.per_bookmaker[g.bookmaker];
        b.volume += g.stake_centesimi;
        b.pnl += pnl_della_gamba(g);
        b.sessioni += libri.insert(g.bookmaker).second ? 1 : 0;
        alert_noti = alert_noti && g.alert_millesimi > 0;
        ritorno_atteso[g.esito] += millesimi_a_centesimi(g.stake_centesimi * g.alert_millesimi);
        if (g.chiusura_millesimi > 0) {
            r.somma_clv +=
                static_cast<double>(g.quota_millesimi) / static_cast<double>(g.chiusura_millesimi) -
                1.0;
            ++r.gambe_clv;
        }
    }
    if (alert_noti) {
        std::int64_t minimo = INT64_MAX;
        for (const auto& [e, v] : ritorno_atteso) {
            minimo = std::min(minimo, v);
        }
        r.atteso += minimo - sessione.volume;
    } else {
        ++r.senza_atteso;
    }
    for (Somme* x : {&r.totale, &r.per_sport[sport_di_prova(s.sport)], &r.per_mercato[s.mercato],
                     &r.per_mese[s.mese]}) {
        x->sessioni += 1;
        x->volume += sessione.volume;
        x->pnl += sessione.pnl;
    }
}

Riferimento riferimento(const PortafoglioGenerato& p, const std::set<std::string>& mesi) {
    Riferimento r;
    for (const SessioneGenerata& s : p.sessioni) {
        if (!s.liquidata) {
            ++r.aperte;
            for (const GambaGenerata& g : s.gambe) {
                r.in_gioco += g.stake_centesimi;
            }
        } else if (mesi.count(s.mese) > 0) {
            sessione_liquidata(r, s);
        }
    }
    return r;
}

std::int64_t cent(const Documento& v) {
    return std::llround(v.get<double>() * 100.0);
}

void confronta(const Documento& gruppo, const std::map<std::string, Somme>& atteso,
               const char* nome) {
    SCOPED_TRACE(nome);
    ASSERT_EQ(gruppo.size(), atteso.size()) << gruppo.dump();
    for (const auto& [chiave, s] : atteso) {
        ASSERT_TRUE(gruppo.contains(chiave)) << chiave;
        const Documento& v = gruppo[chiave];
        EXPECT_EQ(v["sessioni"], s.sessioni) << chiave;
        EXPECT_EQ(cent(v["volume"]), s.volume) << chiave;
        EXPECT_EQ(cent(v["pnl"]), s.pnl) << chiave;
    }
}

std::optional<Istante> giorno(int anno, int mese, int g, bool fine) {
    return fine ? quillmere::base::fine_giorno_locale(anno, mese, g)
                : quillmere::base::inizio_giorno_locale(anno, mese, g);
}

} // namespace

TEST(StatistichePortafoglio, UgualiAlRiferimentoSuPortafogliGenerati) {
    struct Caso {
        const char* nome;
        std::optional<Istante> inizio, fine;
        std::set<std::string> mesi;
    };
    for (unsigned seme : {1u, 7u, 23u, 99u}) {
        const PortafoglioGenerato p = quillmere::test::genera_portafoglio(seme);
        std::set<std::string> tipi;
        for (const auto& m : p.documento["movimenti"]) {
            tipi.insert(m["tipo"].get<std::string>());
        }
        for (const char* t : {"rimborso", "storno_liquidazione", "correzione", "vincita"}) {
            EXPECT_TRUE(tipi.count(t) > 0) << "il generatore non produce " << t;
        }
        const Caso casi[] = {
            {"tutto", std::nullopt, std::nullopt, {"2026-01", "2026-02", "2026-03", "2026-04"}},
            {"febbraio-marzo",
             giorno(2026, 2, 1, false),
             giorno(2026, 3, 31, true),
             {"2026-02", "2026-03"}},
            {"da aprile", giorno(2026, 4, 1, false), std::nullopt, {"2026-04"}},
        };
        for (const Caso& c : casi) {
            SCOPED_TRACE(std::string(c.nome) + " seme " + std::to_string(seme));
            const Riferimento r = riferimento(p, c.mesi);
            const Documento j =
                json_statistiche(statistiche_periodo(p.documento, c.inizio, c.fine), p.documento);
            EXPECT_EQ(j["sessioni_liquidate"], r.totale.sessioni);
            EXPECT_EQ(cent(j["volume"]), r.totale.volume);
            EXPECT_EQ(cent(j["pnl"]), r.totale.pnl);
            // The total is the register's badge for the same period.
            EXPECT_EQ(cent(j["pnl"]), cent(pnl_nel_periodo(p.documento, c.inizio, c.fine)["pnl"]));
            ASSERT_GT(r.totale.volume, 0);
            EXPECT_NEAR(j["yield_pct"].get<double>(),
                        static_cast<double>(r.totale.pnl) / static_cast<double>(r.totale.volume) *
                            100.0,
                        0.005);
            EXPECT_EQ(j["aperte"], r.aperte);
            EXPECT_EQ(cent(j["in_gioco"]), r.in_gioco);
            EXPECT_EQ(cent(j["profitto_atteso"]), r.atteso);
            EXPECT_EQ(j["sessioni_senza_atteso"], r.senza_atteso);
            ASSERT_GT(r.gambe_clv, 0);
            EXPECT_NEAR(j["clv_pct"].get<double>(), r.somma_clv / r.gambe_clv * 100.0, 0.005);
            confronta(j["per_bookmaker"], r.per_bookmaker, "per_bookmaker");
            confronta(j["per_sport"], r.per_sport, "per_sport");
            confronta(j["per_mercato"], r.per_mercato, "per_mercato");
            confronta(j["per_mese"], r.per_mese, "per_mese");
        }
    }
}

TEST(StatistichePortafoglio, CasiAiMargini) {
    // Nothing settled: no yield, no mean odds, no expected profit, no CLV.
    Documento vuoto = documento_vuoto();
    Documento j = json_statistiche(statistiche_periodo(vuoto, std::nullopt, std::nullopt), vuoto);
    for (const char* k : {"yield_pct", "quota_media", "profitto_atteso", "clv_pct"}) {
        EXPECT_TRUE(j[k].is_null()) << k;
    }
    EXPECT_EQ(j["volume"], 0.0);

    EXPECT_EQ(sport_senza_competizione("Calcio - Italia - Serie A"), "Calcio");
    EXPECT_EQ(sport_senza_competizione("  Tennis "), "Tennis");
    EXPECT_EQ(sport_senza_competizione("Hockey-Ghiaccio"), "Hockey-Ghiaccio");

    // A session settled on the last day of the period counts even when created long before;
    // its money is summed as stored and only the figures are rounded.
    Documento d = documento_vuoto();
    d["conti"]["snai"] = {{"disponibile", 12.5}};
    d["sessioni"].push_back({{"id", "a"},
                             {"stato", "liquidata"},
                             {"sport", "Calcio - Serie A"},
                             {"mercato", "12"},
                             {"creata_il", "2025-12-01T10:00:00"},
                             {"liquidata_il", "2026-01-31T23:59:59"},
                             {"pnl_realizzato", 0.1},
                             {"gambe",
                              {{{"stato", "piazzata"},
                                {"esito", "1"},
                                {"bookmaker", "snai"},
                                {"stake", 0.1},
                                {"quota_giocata", 2.0},
                                {"quota_alert", 2.1},
                                {"vinta", true},
                                {CHIAVE_QUOTA_CHIUSURA, 1.6}},
                               {{"stato", "piazzata"},
                                {"esito", "2"},
                                {"bookmaker", "sisal"},
                                {"stake", 0.2},
                                {"quota_giocata", 2.0},
                                {"vinta", false}},
                               {{"stato", "non_fatta"}, {"esito", "X"}}}}});
    j = json_statistiche(
        statistiche_periodo(d, giorno(2026, 1, 1, false), giorno(2026, 1, 31, true)), d);
    EXPECT_EQ(j["sessioni_liquidate"], 1);
    EXPECT_EQ(j["volume"], 0.3);
    EXPECT_EQ(j["pnl"], 0.1);
    EXPECT_EQ(j["yield_pct"], 33.33);
    EXPECT_EQ(j["quota_media"], 2.0);
    // A placed leg without alert odds: no expected profit.
    EXPECT_TRUE(j["profitto_atteso"].is_null());
    EXPECT_EQ(j["sessioni_senza_atteso"], 1);
    EXPECT_EQ(j["clv_pct"], 25.0);
    EXPECT_EQ(j["per_bookmaker"]["snai"]["pnl"], 0.1);
    EXPECT_EQ(j["per_bookmaker"]["snai"]["disponibile"], 12.5);
    EXPECT_EQ(j["per_bookmaker"]["snai"]["clv_pct"], 25.0);
    EXPECT_TRUE(j["per_bookmaker"]["sisal"]["disponibile"].is_null());
    EXPECT_TRUE(j["per_bookmaker"]["sisal"]["clv_pct"].is_null());
    EXPECT_EQ(j["per_bookmaker"]["sisal"]["pnl"], -0.2);
    EXPECT_EQ(j["per_sport"].begin().key(), "Calcio");
    EXPECT_EQ(j["per_mese"].begin().key(), "2026-01");
    // One microsecond later is February.
    j = json_statistiche(statistiche_periodo(d, giorno(2026, 2, 1, false), std::nullopt), d);
    EXPECT_EQ(j["sessioni_liquidate"], 0);
}

// The statement's running balance ends on each account's free balance and moves by each
// movement's amount; the filters only hide rows.
TEST(EstrattoConto, SaldoProgressivoPerConto) {
    Documento d = quillmere::test::genera_portafoglio(17).documento;
    regola_disponibile(d, "unibet", 30.0, "", "deposito");
    regola_disponibile(d, "unibet", -30.0, "", "prelievo");
    elimina_conto(d, "unibet");
    const auto righe = estratto_conto(d, {});
    ASSERT_EQ(righe.size(), d["movimenti"].size());
    std::map<std::string, double> ultimo;
    for (const RigaEstratto& r : righe) {
        const Documento& m = d["movimenti"][r.indice];
        const std::string book = m["bookmaker"];
        const double prima = ultimo.count(book) > 0 ? ultimo[book] : 0.0;
        if (ultimo.count(book) > 0 || !d["conti"].contains(book)) {
            EXPECT_NEAR(r.saldo - prima, m["importo"].get<double>(), 0.0051) << book;
        }
        ultimo[book] = r.saldo;
    }
    for (const auto& [book, conto] : d["conti"].items()) {
        EXPECT_EQ(ultimo.at(book), conto["disponibile"].get<double>()) << book;
    }
    EXPECT_EQ(ultimo.at("unibet"), 0.0);

    FiltroMovimenti f;
    f.tipo = "vincita";
    f.bookmaker = "snai";
    for (const RigaEstratto& r : estratto_conto(d, f)) {
        EXPECT_EQ(d["movimenti"][r.indice]["tipo"], "vincita");
        EXPECT_EQ(d["movimenti"][r.indice]["bookmaker"], "snai");
        const auto tutte = std::find_if(righe.begin(), righe.end(), [&](const RigaEstratto& x) {
            return x.indice == r.indice;
        });
        EXPECT_EQ(tutte->saldo, r.saldo);
    }
    EXPECT_FALSE(estratto_conto(d, f).empty());
    const auto tipi = tipi_movimenti(d);
    EXPECT_TRUE(std::find(tipi.begin(), tipi.end(), "storno_liquidazione") != tipi.end());
    // Movements are written now: a period in the past shows none.
    EXPECT_TRUE(
        estratto_conto(d, {.inizio = std::nullopt, .fine = giorno(2020, 1, 1, true)}).empty());
}
