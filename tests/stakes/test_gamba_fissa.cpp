// One leg's stake fixed (what the bookmaker accepted): the other legs follow it, and the search
// over them alone matches the plain scan of every combination.
#include "ricerca_esaustiva.h"
#include "stakes/gamba_fissa.h"

#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <vector>

using namespace quillmere::stakes;

namespace {

using Quote = std::vector<std::optional<double>>;

std::vector<double> stakes_di(const RisultatoStake& r) {
    std::vector<double> out;
    for (const auto& g : r.gambe) {
        out.push_back(g.stake);
    }
    return out;
}

} // namespace

TEST(GambaFissa, LeAltreGambeSeguonoLoStakeFissatoEPoiLaRicerca) {
    struct Caso {
        Quote quote;
        std::size_t indice;
        double fisso;
        double precisione;
        std::vector<double> proporzionali;
        std::vector<double> ottimizzati; // the proportional ones when nothing beats them
    };
    const Caso casi[] = {
        // 30 x 2.10 / 2.00 = 31.5, to the even 32 (ROI 1.61 %); 31 gives 1.64 %.
        {{2.10, 2.00}, 0, 30.0, 1.0, {30, 32}, {30, 31}},
        // The fixed stake is kept as typed, cents and all; the other leg rounds to 0.5.
        {{2.25, 1.95}, 1, 40.37, 0.5, {35.0, 40.37}, {35.0, 40.37}},
        {{3.10, 3.60, 3.00}, 1, 25.0, 1.0, {29, 25, 30}, {29, 25, 30}},
        // A leg without odds takes the minimum stake and nothing is searched.
        {{2.10, std::nullopt}, 0, 30.0, 1.0, {30, 1}, {30, 1}},
    };
    for (const auto& c : casi) {
        const auto base = ricalcola_con_gamba_fissa(c.quote, c.indice, c.fisso, c.precisione);
        EXPECT_EQ(stakes_di(base), c.proporzionali) << c.fisso;
        const auto ottimo = ottimizza_con_gamba_fissa(c.quote, c.indice, c.fisso, c.precisione);
        EXPECT_EQ(stakes_di(ottimo), c.ottimizzati) << c.fisso;
        EXPECT_EQ(ottimo.migliorato, c.ottimizzati != c.proporzionali);
        EXPECT_EQ(ottimo.gambe[c.indice].stake, c.fisso) << "the fixed leg never moves";
    }
    const auto r = ottimizza_con_gamba_fissa(Quote{2.10, 2.00}, 0, 30.0);
    EXPECT_DOUBLE_EQ(r.budget_reale, 61.0);
    EXPECT_DOUBLE_EQ(r.ritorno_garantito, 62.0);
}

TEST(GambaFissa, UgualeAllaScansioneCompletaSuCasiCasuali) {
    std::mt19937_64 gen(34);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double precisioni[] = {1.0, 0.5, 0.1, 2.0, 5.0, 0.0, 0.25};
    bool migliorato = false;
    for (int i = 0; i < 3000; ++i) {
        const std::size_t n = 2 + static_cast<std::size_t>(u(gen) * 3.0); // 2 to 4 legs
        Quote quote;
        for (std::size_t j = 0; j < n; ++j) {
            // Odds of a surebet around n, now and then equal ones for ties.
            const double q = u(gen) < 0.15 ? static_cast<double>(n)
                                           : std::round((n * (0.85 + 0.4 * u(gen))) * 100) / 100;
            quote.push_back(q);
        }
        const std::size_t indice = static_cast<std::size_t>(u(gen) * static_cast<double>(n));
        const double precisione = precisioni[static_cast<std::size_t>(u(gen) * 7.0)];
        const double fisso =
            u(gen) < 0.3 ? std::round(200 * u(gen)) : std::round(20000 * u(gen)) / 100 + 0.01;
        const double finestra = u(gen) < 0.8 ? 5.0 : std::round(10 * u(gen));
        const auto atteso =
            esaustiva::cerca_con_gamba_fissa(quote, indice, fisso, precisione, finestra);
        const auto ottenuto = ottimizza_con_gamba_fissa(quote, indice, fisso, precisione, finestra);
        ASSERT_EQ(stakes_di(ottenuto), stakes_di(atteso))
            << "caso " << i << " n " << n << " fisso " << fisso << " p " << precisione;
        ASSERT_EQ(ottenuto.migliorato, atteso.migliorato) << "caso " << i;
        ASSERT_EQ(ottenuto.profitto_reale_pct, atteso.profitto_reale_pct) << "caso " << i;
        migliorato = migliorato || ottenuto.migliorato;
    }
    EXPECT_TRUE(migliorato); // the corpus reaches the optimised branch
}
