// Exchange commissions on the board: the stakes follow the net odds of each leg's bookmaker,
// the odds shown stay gross, and with every commission at 0 the figures are today's, bit for bit.
#include "base/commissione.h"
#include "board/stato_tabellone.h"

#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace quillmere;
using namespace quillmere::board;

namespace {

json surebet(const std::string& id, double q1, double q2) {
    json s = json::parse(R"({"sport": "Calcio", "match": "Roma vs Lazio", "mercato": "1X2",
        "commence_time": "2030-01-01T20:00:00Z",
        "gambe": [{"esito": "1", "bookmaker": "betfair", "url": "https://bf.example/e"},
                  {"esito": "2", "bookmaker": "snai"}]})");
    s["id"] = id;
    s["gambe"][0]["quota"] = q1;
    s["gambe"][1]["quota"] = q2;
    return s;
}

struct Figure {
    std::vector<std::uint64_t> bit;
    bool operator==(const Figure&) const = default;
};

Figure figure(const RigaTabellone& r) {
    Figure f;
    const auto& s = r.risultato->stake;
    for (double v : {s.budget_reale, s.ritorno_garantito, s.profitto_reale, s.profitto_reale_pct}) {
        f.bit.push_back(std::bit_cast<std::uint64_t>(v));
    }
    for (const auto& g : s.gambe) {
        f.bit.push_back(std::bit_cast<std::uint64_t>(g.stake));
        f.bit.push_back(std::bit_cast<std::uint64_t>(g.ritorno));
    }
    return f;
}

class Commissioni : public ::testing::Test {
protected:
    json config{{"budget", 100.0}, {"cooldown_locale_secondi", 120}};
    MappaSaldi saldi;
    StatoTabellone stato{{&config, [this]() -> const MappaSaldi& { return saldi; }, nullptr,
                          [] { return 1'000'000.0; }, 60'000}};

    void carica(int n) {
        std::mt19937 gen(34);
        std::uniform_real_distribution<double> q(1.8, 2.4);
        for (int i = 0; i < n; ++i) {
            stato._on_nuova_surebet(surebet("s" + std::to_string(i), q(gen), q(gen)), "1-0", false);
        }
    }
    std::vector<Figure> tutte(int n) {
        std::vector<Figure> out;
        for (int i = 0; i < n; ++i) {
            out.push_back(figure(*stato.riga("s" + std::to_string(i))));
        }
        return out;
    }
};

} // namespace

TEST_F(Commissioni, LeStakeSeguonoLaQuotaNettaELaQuotaMostrataResta) {
    stato._on_nuova_surebet(surebet("a", 2.10, 2.05), "1-0", false);
    const auto senza = stato.riga("a")->risultato->stake;
    base::imposta_commissione_book(config, "betfair", 5.0);
    stato._ricalcola_e_rifiltra_tutto();
    const RigaTabellone& r = *stato.riga("a");
    // 1 + 1.10 x 0.95 on the exchange leg; the other leg as it was.
    ASSERT_TRUE(r.quote_calcolo[0] && r.quote_calcolo[1]);
    EXPECT_NEAR(*r.quote_calcolo[0], 2.045, 1e-12);
    EXPECT_EQ(*r.quote_calcolo[1], 2.05);
    const auto attese = stakes::ottimizza_stakes_roi(
        std::vector<std::optional<double>>{1.0 + 1.1 * 0.95, 2.05}, 100.0, 1.0);
    const auto& s = r.risultato->stake;
    EXPECT_DOUBLE_EQ(s.budget_reale, attese.budget_reale);
    EXPECT_DOUBLE_EQ(s.ritorno_garantito, attese.ritorno_garantito);
    EXPECT_DOUBLE_EQ(s.profitto_reale_pct, attese.profitto_reale_pct);
    EXPECT_LT(s.profitto_reale_pct, senza.profitto_reale_pct);
    // What the user reads and what the page is opened with stay the bookmaker's own odds.
    EXPECT_EQ(r.gambe[0].quota, 2.10);
    EXPECT_EQ(gambe_risultato(r)[0]["quota"], 2.10);
    EXPECT_DOUBLE_EQ(gambe_risultato(r)[0]["ritorno"].get<double>(), s.gambe[0].stake * 2.045);

    // Back to 0: the row is worked out as if no commission had ever been set.
    base::imposta_commissione_book(config, "betfair", 0.0);
    stato._ricalcola_e_rifiltra_tutto();
    EXPECT_EQ(*stato.riga("a")->quote_calcolo[0], 2.10);
    EXPECT_EQ(stato.riga("a")->risultato->stake.profitto_reale_pct, senza.profitto_reale_pct);
}

TEST_F(Commissioni, TutteAZeroDannoLeFigureDiOggiBitPerBit) {
    constexpr int N = 200;
    carica(N);
    const std::vector<Figure> oggi = tutte(N);
    for (const json& tabella :
         {json::object(), json{{"betfair", 0.0}, {"snai", 0}}, json{{"altro", 3.0}}}) {
        config[base::CHIAVE_COMMISSIONI] = tabella;
        config["budget"] = 101.0; // every row worked out again
        stato._ricalcola_e_rifiltra_tutto();
        config["budget"] = 100.0;
        stato._ricalcola_e_rifiltra_tutto();
        EXPECT_EQ(tutte(N), oggi) << tabella.dump();
    }
}
