// The fast search against the plain scan of every candidate, on a randomised corpus with a
// fixed seed and on hand-made sets full of exact ties.

#include "ricerca_esaustiva.h"
#include "stakes/ricerca_stakes.h"
#include "stakes/stake_calc.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

using namespace quillmere::stakes;

namespace {

using Quote = std::vector<std::optional<double>>;

struct Caso {
    Quote quote;
    double budget;
    double precisione;
    double finestra;
};

std::string descrivi(const Caso& c) {
    std::ostringstream s;
    s.precision(17);
    s << "quote [";
    for (const auto& q : c.quote) {
        if (q) {
            s << *q << " ";
        } else {
            s << "null ";
        }
    }
    s << "] budget " << c.budget << " precisione " << c.precisione << " finestra " << c.finestra;
    return s.str();
}

// The best candidate of the fast search, set up as the optimiser sets it up.
std::optional<std::vector<double>> migliore_veloce(const Caso& c, bool scorciatoie) {
    const std::size_t n = c.quote.size();
    const RisultatoStake base = ricalcola_per_budget(c.quote, c.budget, c.precisione);
    std::vector<double> quote;
    std::vector<double> centri;
    for (std::size_t i = 0; i < n; ++i) {
        if (!c.quote[i] || *c.quote[i] <= 0.0) {
            return std::nullopt;
        }
        quote.push_back(*c.quote[i]);
        centri.push_back(base.gambe[i].stake);
    }
    const double step = c.precisione > 0.0 ? c.precisione : 1.0;
    const double target = std::max(step, _arrotonda(c.budget, step));
    IntervalloPassi totali = passi_finestra(target, c.finestra, step);
    while (totali.primo <= totali.ultimo &&
           static_cast<double>(totali.primo) * step < static_cast<double>(n) * step - 1e-9) {
        ++totali.primo;
    }
    if (n == 0 || totali.primo > totali.ultimo) {
        return std::nullopt;
    }
    std::vector<double> stakes(n);
    if (!cerca_ripartizione(quote, centri, target, totali, c.finestra, step, stakes, scorciatoie)) {
        return std::nullopt;
    }
    return stakes;
}

void confronta(const Caso& c, bool& migliorato) {
    const esaustiva::Esito atteso = esaustiva::cerca(c.quote, c.budget, c.precisione, c.finestra);
    const RisultatoStake r = ottimizza_stakes_roi(c.quote, c.budget, c.precisione, c.finestra);
    const RisultatoStake& a = atteso.risultato;
    const bool uguali = r.gambe.size() == a.gambe.size() && r.budget_reale == a.budget_reale &&
                        r.ritorno_garantito == a.ritorno_garantito &&
                        r.profitto_reale == a.profitto_reale &&
                        r.profitto_reale_pct == a.profitto_reale_pct &&
                        r.gia_ottimale == a.gia_ottimale && r.migliorato == a.migliorato;
    bool gambe_uguali = uguali;
    for (std::size_t i = 0; gambe_uguali && i < r.gambe.size(); ++i) {
        gambe_uguali =
            r.gambe[i].stake == a.gambe[i].stake && r.gambe[i].ritorno == a.gambe[i].ritorno;
    }
    ASSERT_TRUE(gambe_uguali) << descrivi(c);
    // The kept candidate itself, also where it is not taken.
    ASSERT_EQ(migliore_veloce(c, true), atteso.migliore) << descrivi(c);
    ASSERT_EQ(migliore_veloce(c, false), atteso.migliore) << descrivi(c);
    migliorato = migliorato || r.migliorato;
}

// Deterministic draws, independent of the standard library's distributions.
class Estrazioni final {
public:
    explicit Estrazioni(std::uint64_t seme)
        : rng_(seme) {}
    double uniforme() { return static_cast<double>(rng_() >> 11) * 0x1.0p-53; }
    int intero(int minimo, int massimo) {
        return minimo + static_cast<int>(rng_() % static_cast<std::uint64_t>(massimo - minimo + 1));
    }
    bool probabile(double p) { return uniforme() < p; }

private:
    std::mt19937_64 rng_;
};

double quota_con_decimali(Estrazioni& e, double valore) {
    const double scala = e.probabile(0.5) ? 100.0 : 1000.0;
    return std::clamp(std::round(valore * scala) / scala, 1.01, 50.0);
}

// Work of the plain scan for two legs: every split of every admissible total.
double lavoro_due_gambe(double budget, double step, double finestra) {
    const double totali = std::max(1.0, 2.0 * finestra / step + 1.0);
    return totali * (budget + finestra) / step;
}

Caso genera(Estrazioni& e) {
    static constexpr double PRECISIONI[] = {0, 0.01, 0.05, 0.1, 0.25, 0.5, 1, 2, 5};
    static constexpr double FINESTRE[] = {0, 1.5, 2.5, 7, 10};
    static constexpr int GAMBE[] = {1, 2, 2, 2, 3, 3, 3, 4, 4, 5, 6};
    Caso c;
    c.precisione = PRECISIONI[e.intero(0, 8)];
    c.finestra = e.probabile(0.85) ? 5.0 : FINESTRE[e.intero(0, 4)];
    const int n = GAMBE[e.intero(0, 10)];
    if (n == 2 && lavoro_due_gambe(1.0, c.precisione > 0 ? c.precisione : 1.0, c.finestra) > 1e5 &&
        e.probabile(0.85)) {
        // Even the smallest budget costs the plain scan too much at this precision: only a few.
        c.precisione = PRECISIONI[e.intero(3, 8)];
    }
    if (e.probabile(0.6)) {
        // A set of odds near a surebet: implied probabilities summing to about 0.9 - 1.05.
        std::vector<double> pesi(n);
        double somma = 0.0;
        for (double& p : pesi) {
            p = 0.2 + e.uniforme();
            somma += p;
        }
        const double totale = 0.9 + 0.15 * e.uniforme();
        for (double p : pesi) {
            c.quote.emplace_back(quota_con_decimali(e, somma / (p * totale)));
        }
    } else {
        for (int i = 0; i < n; ++i) {
            c.quote.emplace_back(quota_con_decimali(e, 1.01 + 49.0 * std::pow(e.uniforme(), 2.0)));
        }
    }
    if (e.probabile(0.08)) {
        c.quote[static_cast<std::size_t>(e.intero(0, n - 1))] =
            e.probabile(0.5) ? std::optional<double>{} : std::optional<double>{0.0};
    }
    double budget = std::exp(std::log(10000.0) * e.uniforme());
    budget = e.probabile(0.7) ? std::max(1.0, std::round(budget)) : std::round(budget * 100) / 100;
    if (n == 2) {
        // The plain scan of fine precisions is slow: keep its work to about a million splits.
        const double step = c.precisione > 0 ? c.precisione : 1.0;
        const double limite = e.probabile(0.08) ? 1e6 : 1e5;
        const double massimo = limite / lavoro_due_gambe(1.0, step, c.finestra) - c.finestra;
        if (budget > massimo) {
            budget = std::max(1.0, std::floor(massimo * e.uniforme()));
        }
    }
    c.budget = budget;
    return c;
}

} // namespace

TEST(RicercaStakes, UgualeAllaScansioneCompletaSuUnCorpusCasuale) {
    Estrazioni e(20261220);
    bool migliorato = false;
    for (int i = 0; i < 2000; ++i) {
        const Caso c = genera(e);
        ASSERT_NO_FATAL_FAILURE(confronta(c, migliorato)) << "caso " << i;
    }
    EXPECT_TRUE(migliorato); // the corpus reaches the optimised branch
}

// Equal or proportional odds give many candidates with exactly the same ROI and return, where
// only the order of the scan decides.
TEST(RicercaStakes, UgualeAllaScansioneCompletaSuiPareggi) {
    const Quote insiemi[] = {{2.0, 2.0},
                             {1.5, 3.0},
                             {3.0, 3.0, 3.0},
                             {2.5, 2.5, 5.0},
                             {4.0, 4.0, 4.0, 4.0},
                             {2.0, 4.0, 4.0},
                             {1.25, 5.0},
                             {2.1, 2.1},
                             {3.0, 6.0, 6.0, 3.0},
                             {10.0, 1.1},
                             {5, 5, 5, 5, 5},
                             {2.0, 2.0, std::nullopt},
                             // Equal in exact arithmetic, apart in the last place once rounded.
                             {3.3, 3.3, 3.3},
                             {2.2, 4.4, 4.4},
                             {1.1, 11.0},
                             {3.3, 6.6, 6.6, 3.3}};
    bool migliorato = false;
    for (const auto& quote : insiemi) {
        for (double precisione : {0.0, 0.1, 0.25, 0.5, 1.0, 2.0, 5.0}) {
            for (double budget : {1.0, 2.0, 3.0, 7.0, 10.0, 99.5, 100.0, 101.0, 250.0}) {
                const Caso c{quote, budget, precisione, 5.0};
                ASSERT_NO_FATAL_FAILURE(confronta(c, migliorato));
            }
        }
    }
}
