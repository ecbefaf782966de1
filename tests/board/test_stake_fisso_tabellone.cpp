// A leg's stake fixed on the board: typed by the user, or held at its account's maximum.
#include "board/stato_tabellone.h"
#include "stakes/gamba_fissa.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace quillmere;
using namespace quillmere::board;

namespace {

json surebet(const std::string& id) {
    json s = json::parse(R"({"sport": "Calcio", "match": "Roma vs Lazio", "mercato": "1X2",
        "commence_time": "2030-01-01T20:00:00Z",
        "gambe": [{"esito": "1", "bookmaker": "snai", "quota": 2.10},
                  {"esito": "2", "bookmaker": "sisal", "quota": 2.00}]})");
    s["id"] = id;
    return s;
}

std::vector<double> stakes_di(const RigaTabellone& r) {
    std::vector<double> out;
    for (const auto& g : r.risultato->stake.gambe) {
        out.push_back(g.stake);
    }
    return out;
}

class StakeFisso : public ::testing::Test {
protected:
    json config{{"budget", 100.0}, {"cooldown_locale_secondi", 120}};
    MappaSaldi saldi;
    MappaSaldi massimi;
    BookChiusi chiusi;
    BookChiusi limitati;
    StatoTabellone stato{[this] {
        StatoTabellone::Dipendenze d{&config, [this]() -> const MappaSaldi& { return saldi; },
                                     nullptr, [] { return 1'000'000.0; }, 60'000};
        d.massimi = [this]() -> const MappaSaldi& {
            return massimi;
        };
        d.chiusi = [this]() -> const BookChiusi& {
            return chiusi;
        };
        d.limitati = [this]() -> const BookChiusi& {
            return limitati;
        };
        return d;
    }()};
};

} // namespace

TEST_F(StakeFisso, LoStakeScrittoDallUtenteGuidaLeAltreGambeFinoAlRipristino) {
    stato._on_nuova_surebet(surebet("a"), "1-0", false);
    EXPECT_EQ(stakes_di(*stato.riga("a")), (std::vector<double>{47, 49}));
    stato.imposta_stake_fisso("a", StakeFissoRiga{0, 30.0});
    const auto attese = stakes::ottimizza_con_gamba_fissa(
        std::vector<std::optional<double>>{2.10, 2.00}, 0, 30.0, 1.0);
    EXPECT_EQ(stakes_di(*stato.riga("a")), (std::vector<double>{30, 31}));
    EXPECT_EQ(stato.riga("a")->risultato->stake.budget_reale, attese.budget_reale);
    // A new message for the surebet and a budget change keep what the book accepted.
    stato._on_nuova_surebet(surebet("a"), "1-1", false);
    config["budget"] = 250.0;
    stato._ricalcola_e_rifiltra_tutto();
    EXPECT_EQ(stakes_di(*stato.riga("a")), (std::vector<double>{30, 31}));
    stato.imposta_stake_fisso("a", std::nullopt);
    const auto libere =
        stakes::ottimizza_stakes_roi(std::vector<std::optional<double>>{2.10, 2.00}, 250.0, 1.0);
    EXPECT_EQ(stato.riga("a")->risultato->stake.gambe[0].stake, libere.gambe[0].stake);
}

TEST_F(StakeFisso, IlMassimoDelContoTrattieneLaGambaCheLoSupera) {
    massimi["snai"] = 40.0;
    massimi["altro"] = 5.0;
    stato._on_nuova_surebet(surebet("a"), "1-0", false);
    const RigaTabellone& r = *stato.riga("a");
    EXPECT_EQ(stakes_di(r), (std::vector<double>{40, 42}));
    ASSERT_TRUE(r.stake_fisso_usato);
    EXPECT_EQ(r.stake_fisso_usato->indice, 0u);
    EXPECT_FALSE(r.stake_fisso) << "the cap is not the user's own";
    EXPECT_EQ(r.massimi_gambe, (std::map<std::size_t, double>{{0, 40.0}}));
    // A maximum the proposed stake stays under leaves the split alone.
    massimi["snai"] = 60.0;
    config["budget"] = 99.0; // every row worked out again
    stato._ricalcola_e_rifiltra_tutto();
    config["budget"] = 100.0;
    stato._ricalcola_e_rifiltra_tutto();
    EXPECT_EQ(stakes_di(*stato.riga("a")), (std::vector<double>{47, 49}));
    EXPECT_FALSE(stato.riga("a")->stake_fisso_usato);
}

TEST_F(StakeFisso, UnContoChiusoCedeLaGambaAUnaQuotaEquivalenteEUnoLimitatoESegnato) {
    json s = surebet("a");
    s["gambe"][0]["alternative"] =
        json::array({json{{"bookmaker", "sisal"}, {"quota", 2.10}}, // the other leg's: never taken
                     json{{"bookmaker", "goldbet"}, {"quota", 2.10}},
                     json{{"bookmaker", "bet365"}, {"quota", 2.05}}});
    s["gambe"][1]["alternative"] = json::array({json{{"bookmaker", "eurobet"}, {"quota", 1.95}}});
    saldi = {{"snai", 100.0}, {"sisal", 5.0}};
    chiusi = {"snai", "sisal"};
    limitati = {"goldbet"};
    stato._on_nuova_surebet(s, "1-0", false);
    const RigaTabellone& r = *stato.riga("a");
    EXPECT_EQ(r.gambe[0].bookmaker, "goldbet");
    EXPECT_EQ(r.gambe[0].quota, 2.10);
    EXPECT_EQ(r.gambe[0].alternative.back().bookmaker, "snai");
    // No alternative at the same odds: the closed account stays, the odds are never worse.
    EXPECT_EQ(r.gambe[1].bookmaker, "sisal");
    EXPECT_EQ(r.gambe_limitate, (std::set<std::size_t>{0}));
    // Without the preference nothing moves.
    config["preferisci_book_conti"] = false;
    s["id"] = "b";
    stato._on_nuova_surebet(s, "1-1", false);
    EXPECT_EQ(stato.riga("b")->gambe[0].bookmaker, "snai");
}

TEST_F(StakeFisso, SoloBookmakerConContoAttivo) {
    stato._on_nuova_surebet(surebet("a"), "1-0", false);
    config["solo_conti_attivi"] = true;
    stato._ricalcola_e_rifiltra_tutto();
    EXPECT_FALSE(stato.riga_visibile("a")) << "no account on either bookmaker";
    saldi = {{"snai", 0.0}, {"sisal", 10.0}};
    stato._ricalcola_e_rifiltra_tutto();
    EXPECT_TRUE(stato.riga_visibile("a")) << "an account with nothing on it is still active";
    for (BookChiusi* stato_conto : {&limitati, &chiusi}) {
        *stato_conto = {"sisal"};
        stato._ricalcola_e_rifiltra_tutto();
        EXPECT_FALSE(stato.riga_visibile("a"));
        stato_conto->clear();
    }
    config["solo_conti_attivi"] = false;
    saldi.clear();
    stato._ricalcola_e_rifiltra_tutto();
    EXPECT_TRUE(stato.riga_visibile("a"));
}
