/*
 * Checks the stake calculator from its rounding helpers up to its JSON form. The base split shares
 * the budget so that the legs return about the same, then rounds each stake to the precision; the
 * optimiser looks around that split for a better return on the money staked and otherwise keeps
 * it. Most tests compare the two results, with migliorato and gia_ottimale telling which one was
 * kept. The rest cover missing odds, absurd numbers and odd JSON legs.
 */
#include "stakes/stake_calc.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <vector>

using namespace quillmere::stakes;

namespace {

using Quote = std::vector<std::optional<double>>;

// Takes the stakes in leg order, so that a whole split is compared exactly in one check.
std::vector<double> stakes_di(const RisultatoStake& r) {
    std::vector<double> out;
    for (const auto& g : r.gambe) {
        out.push_back(g.stake);
    }
    return out;
}

} // namespace

TEST(StakeCalc, ArrotondaAlMultiploConPariSuiPareggi) {
    // Halves go to the even multiple, not always up: 62.5 falls to 62 while 63.5 rises to 64.
    EXPECT_EQ(_arrotonda(62.5, 1.0), 62.0);
    EXPECT_EQ(_arrotonda(63.5, 1.0), 64.0);
    // The tie is judged on the number of steps: 0.75 is 1.5 steps and goes to 2, 1.25 is 2.5 steps
    // and also goes to 2, so both give 1.0.
    EXPECT_EQ(_arrotonda(0.75, 0.5), 1.0);
    EXPECT_EQ(_arrotonda(1.25, 0.5), 1.0);
    // A step of zero or less means no rounding, and the value comes back unchanged.
    EXPECT_EQ(_arrotonda(48.7804878, 0.0), 48.7804878);
    EXPECT_EQ(_arrotonda(48.7804878, -1.0), 48.7804878);
    // A theoretical stake of exactly 62.5 (budget 125 over two even legs) goes to the even 62.
    EXPECT_EQ(stakes_di(ricalcola_per_budget(Quote{2.0, 2.0}, 125.0, 1.0)),
              (std::vector<double>{62.0, 62.0}));
}

TEST(StakeCalc, DecimaliPerPrecisione) {
    // The decimals are those needed to write the precision: 0.25 needs 2, 2.5 needs 1, and the
    // sign does not matter. At the small end 0.0001 still gives 4 but 1e-5 gives 0.
    const std::pair<double, int> casi[] = {{1.0, 0},  {5.0, 0},  {0.0, 0},    {0.5, 1},
                                           {0.25, 2}, {0.1, 1},  {2.5, 1},    {0.01, 2},
                                           {0.05, 2}, {1e-5, 0}, {0.0001, 4}, {-0.5, 1}};
    for (const auto& [precisione, attesi] : casi) {
        EXPECT_EQ(decimali_per_precisione(precisione), attesi) << precisione;
    }
}

TEST(StakeCalc, ValoriFinestra) {
    const auto passo1 = _valori_finestra(100.0, 5.0, 1.0);
    // Both ends are included: 95 to 105 is 11 values in steps of 1 and 21 in steps of 0.5.
    ASSERT_EQ(passo1.size(), 11u);
    EXPECT_EQ(passo1.front(), 95.0);
    EXPECT_EQ(passo1.back(), 105.0);
    const auto mezzo = _valori_finestra(100.0, 5.0, 0.5);
    ASSERT_EQ(mezzo.size(), 21u);
    EXPECT_EQ(mezzo[1], 95.5);
    // The window would start at -2, but values begin at one step, so only the upper side keeps its
    // full width.
    EXPECT_EQ(_valori_finestra(3.0, 5.0, 1.0), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Precision 0 counts as a step of one euro.
    EXPECT_EQ(_valori_finestra(3.0, 1.0, 0.0), (std::vector<double>{2, 3, 4}));
    // Empty range: the centre rounded to the step, never below one step.
    EXPECT_EQ(_valori_finestra(7.4, -1.0, 1.0), (std::vector<double>{7.0}));
    EXPECT_EQ(_valori_finestra(0.2, -1.0, 1.0), (std::vector<double>{1.0}));
}

// The worked examples and the edge cases of the calculator, budget and precision as given.
TEST(StakeCalc, EsempiDelCalcolatore) {
    struct Caso {
        const char* nome;
        Quote quote;
        double budget;
        double precisione;
        std::vector<double> base;
        std::vector<double> ottimo; // equals base when nothing better exists
        double roi_base;
        double roi_ottimo;
    };
    // First row: the exact shares 48.78 and 51.22 round to 49 and 51, returning 102.9 and 102, so
    // 2 is gained on 100. Stakes 47 and 49 return at least 98 on 96: the same gain of 2 on less
    // money, 2.083%. With budget 3 the window reaches 8, where 4 and 4 return at least 8 and lose
    // nothing, against -30% for 1 and 2.
    const Caso casi[] = {
        {"due gambe", {2.10, 2.00}, 100, 1, {49, 51}, {47, 49}, 2.0, 2.0833333333},
        {"due gambe, margine ampio", {2.25, 1.95}, 100, 1, {46, 54}, {46, 53}, 3.5, 4.3939393939},
        {"tre gambe gia' ottimali",
         {3.10, 3.60, 3.00},
         100,
         1,
         {35, 30, 36},
         {35, 30, 36},
         6.9306930693,
         6.9306930693},
        {"budget 3: il totale sale fino a 8", {2.10, 2.00}, 3, 1, {1, 2}, {4, 4}, -30.0, 0.0},
        {"budget 1: minimo per gamba", {2.10, 2.00}, 1, 1, {1, 1}, {1, 1}, 0.0, 0.0},
        {"precisione 5", {2.25, 1.95}, 100, 5, {45, 55}, {45, 50}, 1.25, 2.6315789474},
        {"stesso ROI con ritorno maggiore: resta la base",
         {2.0, 2.0},
         100,
         1,
         {50, 50},
         {50, 50},
         0.0,
         0.0},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const RisultatoStake base = ricalcola_per_budget(c.quote, c.budget, c.precisione);
        EXPECT_EQ(stakes_di(base), c.base);
        EXPECT_NEAR(base.profitto_reale_pct, c.roi_base, 1e-8);
        const RisultatoStake r = ottimizza_stakes_roi(c.quote, c.budget, c.precisione, 5.0);
        EXPECT_EQ(stakes_di(r), c.ottimo);
        EXPECT_NEAR(r.profitto_reale_pct, c.roi_ottimo, 1e-8);
        // The flags follow from the table: a row whose ottimo equals its base expects the base to
        // be kept. For even odds of 2.0 a larger total has the same 0% ROI and a higher return,
        // and still does not replace it.
        const bool migliorato = c.ottimo != c.base;
        EXPECT_EQ(r.migliorato, migliorato);
        EXPECT_EQ(r.gia_ottimale, !migliorato);
        double totale = 0.0;
        double minimo = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < r.gambe.size(); ++i) {
            // Exact comparison is intended here: the return must be the plain product of stake and
            // odd, with no rounding to cents.
            EXPECT_EQ(r.gambe[i].ritorno, r.gambe[i].stake * *c.quote[i]);
            totale += r.gambe[i].stake;
            minimo = std::min(minimo, r.gambe[i].ritorno);
        }
        // The stakes in the table are whole numbers, so their sum is exact and can be compared
        // without a tolerance.
        EXPECT_EQ(r.budget_reale, totale);
        EXPECT_EQ(r.ritorno_garantito, minimo);
        EXPECT_EQ(r.profitto_reale, minimo - totale);
    }
    // Leaves out precision and window to check the defaults: 53 times 1.95 is 103.35, less 99
    // staked is 4.35.
    const RisultatoStake esempio = ottimizza_stakes_roi(Quote{2.25, 1.95}, 100);
    EXPECT_NEAR(esempio.ritorno_garantito, 103.35, 1e-9);
    EXPECT_NEAR(esempio.profitto_reale, 4.35, 1e-9);
}

TEST(StakeCalc, PrecisioneZeroNonArrotondaELaRicercaNonBatteLaBase) {
    // Unrounded stakes make both legs return the same 102.44, which is the best ROI these odds
    // allow, so no split in whole steps can beat it.
    const RisultatoStake r = ottimizza_stakes_roi(Quote{2.10, 2.00}, 100, 0.0);
    ASSERT_EQ(r.gambe.size(), 2u);
    EXPECT_NEAR(r.gambe[0].stake, 48.780487804878, 1e-9);
    EXPECT_NEAR(r.gambe[1].stake, 51.219512195122, 1e-9);
    EXPECT_NEAR(r.profitto_reale_pct, 2.4390243902, 1e-8);
    EXPECT_TRUE(r.gia_ottimale);
    EXPECT_FALSE(r.migliorato);
}

TEST(StakeCalc, GambaSenzaQuotaHaLoStakeMinimoERitornoZero) {
    // A missing odd and an odd of 0 must behave alike, with rounding and without it.
    for (const auto& senza : {std::optional<double>{}, std::optional<double>{0.0}}) {
        for (double precisione : {1.0, 0.0}) {
            const RisultatoStake r = ottimizza_stakes_roi(Quote{2.10, senza}, 100, precisione);
            ASSERT_EQ(r.gambe.size(), 2u);
            EXPECT_NEAR(r.gambe[0].stake, 100.0, 1e-9);
            // The minimum stake is one step, or one cent when precision is 0.
            EXPECT_EQ(r.gambe[1].stake, precisione > 0 ? 1.0 : 0.01);
            EXPECT_EQ(r.gambe[1].ritorno, 0.0);
            // The worst leg sets the guaranteed return, so one leg without odds brings it to 0 and
            // the whole outlay is lost.
            EXPECT_EQ(r.ritorno_garantito, 0.0);
            EXPECT_LT(r.profitto_reale, 0.0);
            EXPECT_TRUE(r.gia_ottimale);
            EXPECT_FALSE(r.migliorato);
        }
    }
    // No leg with odds at all: every amount is 0.
    const RisultatoStake vuoto = ottimizza_stakes_roi(Quote{std::nullopt, 0.0}, 100);
    EXPECT_EQ(stakes_di(vuoto), (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(vuoto.budget_reale, 0.0);
    // With nothing staked the percentage must be 0, not the NaN of a division by zero.
    EXPECT_EQ(vuoto.profitto_reale_pct, 0.0);
    const RisultatoStake nessuna = ottimizza_stakes_roi(Quote{}, 100);
    EXPECT_TRUE(nessuna.gambe.empty());
    EXPECT_TRUE(nessuna.gia_ottimale);
}

TEST(StakeCalc, CinqueGambeOltreIlLimiteDiCombinazioni) {
    const Quote quote{5.2, 5.6, 5.4, 5.9, 5.3};
    const RisultatoStake base = ricalcola_per_budget(quote, 100);
    const RisultatoStake r = ottimizza_stakes_roi(quote, 100);
    // A better split does exist near the base: 20, 19, 20, 18, 20 costs 97 and returns at least
    // 104, or 7.2%, against 108 on 101, or 6.9%. The base is expected all the same, so
    // gia_ottimale here means that no improvement was made, not that none is possible.
    EXPECT_EQ(stakes_di(r), stakes_di(base));
    EXPECT_TRUE(r.gia_ottimale);
}

TEST(StakeCalc, RisultatoDaStakesTagliaAllaListaPiuCorta) {
    // Three odds meet two stakes: the third odd is dropped, 10 at 2.0 returns 20, and the stake
    // without odds still counts in the total of 15.
    const RisultatoStake r =
        _risultato_da_stakes(Quote{2.0, std::nullopt, 3.0}, std::vector{10.0, 5.0});
    ASSERT_EQ(r.gambe.size(), 2u);
    EXPECT_EQ(r.gambe[0].ritorno, 20.0);
    EXPECT_EQ(r.gambe[1].ritorno, 0.0);
    EXPECT_EQ(r.budget_reale, 15.0);
    EXPECT_EQ(r.ritorno_garantito, 0.0);
    const RisultatoStake zero = _risultato_da_stakes(Quote{2.0}, std::vector{0.0});
    EXPECT_EQ(zero.gambe.size(), 1u);
    EXPECT_EQ(zero.ritorno_garantito, 0.0);
    EXPECT_EQ(zero.profitto_reale, 0.0);
}

// Values no message can carry still give a finite answer at once.
TEST(StakeCalc, IngressiNonFinitiOAssurdi) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const RisultatoStake a = ottimizza_stakes_roi(Quote{2.1, 2.0}, nan);
    // A NaN budget falls back to one step on each leg.
    EXPECT_EQ(stakes_di(a), (std::vector<double>{1.0, 1.0}));
    const RisultatoStake b = ottimizza_stakes_roi(Quote{2.1, inf}, 100, inf, nan);
    // Only finiteness is required here, as no split is meaningful for an infinite odd and
    // precision.
    for (const auto& g : b.gambe) {
        EXPECT_TRUE(std::isfinite(g.stake));
    }
    // Near 1e300 adding a step of 1 does not change a double, so a loop advancing by steps would
    // never end.
    const RisultatoStake c = ottimizza_stakes_roi(Quote{2.1, 2.0, 3.0}, 1e300, 1.0);
    EXPECT_TRUE(c.gia_ottimale);
    const RisultatoStake d = ottimizza_stakes_roi(Quote{-2.0, 2.0}, 100);
    EXPECT_TRUE(d.gia_ottimale);
}

TEST(StakeCalc, GambeJsonPortanoOgniCampoEIlRisultato) {
    // The second leg has a whole-number odd and no stake, so both a JSON integer and a missing
    // field must be accepted.
    const auto gambe = nlohmann::ordered_json::parse(R"([
        {"esito": "1", "bookmaker": "snai", "quota": 2.10, "stake": 12, "alternative": []},
        {"esito": "2", "bookmaker": "goldbet", "quota": 2}
    ])");
    const auto r = ottimizza_stakes_roi_gambe(gambe, 100, 1.0, 5.0);
    ASSERT_EQ(r["gambe"].size(), 2u);
    EXPECT_EQ(r["gambe"][0]["bookmaker"], "snai");
    EXPECT_EQ(r["gambe"][0]["stake"], 47.0);
    EXPECT_EQ(r["gambe"][1]["stake"], 49.0);
    EXPECT_EQ(r["gambe"][1]["ritorno"], 98.0);
    EXPECT_TRUE(r["gambe"][0].contains("alternative"));
    EXPECT_EQ(r["budget_reale"], 96.0);
    EXPECT_EQ(r["migliorato"], true);
    EXPECT_EQ(r["gia_ottimale"], false);
    // Field order of a leg is kept, `stake` replaced in place and `ritorno` appended.
    auto it = r["gambe"][0].begin();
    EXPECT_EQ(it.key(), "esito");
    // Three places on from esito, past bookmaker and quota, is where stake stood in the input.
    std::advance(it, 3);
    EXPECT_EQ(it.key(), "stake");
    EXPECT_EQ(gambe[0]["stake"], 12); // the input is not touched

    const auto strane = nlohmann::ordered_json::parse(R"([{"quota": "2.1"}, {"esito": "X"}, 7])");
    // An odd given as text, a leg without one and an element that is no object each count as a leg
    // without odds, so positions still match the input.
    EXPECT_EQ(quote_delle_gambe(strane), (Quote{std::nullopt, std::nullopt, std::nullopt}));
    const auto base = ricalcola_per_budget_gambe(strane, 100, 1.0);
    // Even the bare 7 comes back as a leg object with a stake, 0 because no leg has odds.
    EXPECT_EQ(base["gambe"][2]["stake"], 0.0);
    // Only the optimiser's result carries this flag.
    EXPECT_FALSE(base.contains("migliorato"));
    EXPECT_TRUE(quote_delle_gambe(nlohmann::ordered_json()).empty());
}
