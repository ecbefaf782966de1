// The filters' answer on the profit told without the search for better stakes must be the
// answer the search gives, whenever it is told at all.
#include "board/filtri.h"
#include "board/profitto_senza_ricerca.h"

#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <vector>

using namespace quillmere;
using namespace quillmere::board;

namespace {

TEST(ProfittoSenzaRicerca, QuandoRispondeRispondeComeLaRicerca) {
    std::mt19937 caso(20261221);
    std::uniform_real_distribution<double> quota(1.15, 6.5);
    int si = 0;
    int no = 0;
    int ricerche = 0;
    for (int prova = 0; prova < 400; ++prova) {
        std::vector<std::optional<double>> quote(2 + prova % 3);
        for (auto& q : quote) {
            q = std::round(quota(caso) * 100.0) / 100.0;
        }
        for (const double budget : {1.0, 3.0, 7.0, 10.0, 25.0, 100.0, 137.0, 1000.0}) {
            for (const double precisione : {1.0, 0.5}) {
                const auto base = stakes::ricalcola_per_budget(quote, budget, precisione);
                const auto migliore = stakes::ottimizza_stakes_roi(
                    quote, budget, precisione, stakes::FINESTRA_OTTIMIZZAZIONE_EURO);
                for (const double soglia : {0.0, 1.0, 3.0, 5.0}) {
                    const std::optional<bool> noto =
                        profitto_noto_senza_ricerca(base, quote, soglia);
                    const bool vero = passa_soglia_profitto(migliore.profitto_reale_pct, soglia);
                    if (!noto) {
                        ++ricerche;
                        continue;
                    }
                    (*noto ? si : no)++;
                    ASSERT_EQ(*noto, vero) << "budget " << budget << " soglia " << soglia;
                }
            }
        }
    }
    // Every kind of answer came up.
    EXPECT_GT(si, 0);
    EXPECT_GT(no, 0);
    EXPECT_GT(ricerche, 0);
}

} // namespace
