#include "base/commissione.h"

#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace quillmere::base;

namespace {

std::uint64_t bit(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

} // namespace

TEST(Commissione, QuotaERitornoNettiControIlCalcoloDiRiferimento) {
    struct Caso {
        double quota;
        double commissione;
        double stake;
        double quota_attesa;   // 1 + (q - 1)(1 - c), worked out by hand
        double ritorno_atteso; // stake x that
    };
    const Caso casi[] = {
        {2.10, 5.0, 50.0, 2.045, 102.25},
        {3.00, 2.0, 10.0, 2.96, 29.6},
        {1.50, 6.5, 100.0, 1.4675, 146.75},
        {11.0, 10.0, 1.0, 10.0, 10.0},
        {2.00, 99.99, 10.0, 1.0001, 10.001},
        {2.00, 150.0, 10.0, 1.0001, 10.001}, // held just below 100
    };
    for (const auto& c : casi) {
        EXPECT_NEAR(quota_netta(c.quota, c.commissione), c.quota_attesa, 1e-12) << c.quota;
        EXPECT_NEAR(ritorno_netto(c.stake, c.quota, c.commissione), c.ritorno_atteso, 1e-9)
            << c.quota;
    }
}

TEST(Commissione, SenzaCommissioneLaStessaQuotaBitPerBit) {
    // The zero case takes no arithmetic at all, so no odds can come back changed.
    std::mt19937_64 gen(34);
    std::uniform_real_distribution<double> quote(1.01, 50.0);
    for (int i = 0; i < 10000; ++i) {
        const double q = quote(gen);
        const double stake = 1.0 + i % 250;
        for (double nulla : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
            ASSERT_EQ(bit(quota_netta(q, nulla)), bit(q)) << q;
            ASSERT_EQ(bit(ritorno_netto(stake, q, nulla)), bit(stake * q)) << q;
        }
    }
    // Missing odds (0) stay missing whatever the commission.
    EXPECT_EQ(quota_netta(0.0, 5.0), 0.0);
}

TEST(Commissione, TabellaDellaConfigurazione) {
    Config config = Config::object();
    EXPECT_EQ(commissione_book(config, "betfair"), 0.0);
    imposta_commissione_book(config, "betfair", 4.5);
    imposta_commissione_book(config, "smarkets", 2.0);
    EXPECT_EQ(commissione_book(config, "betfair"), 4.5);
    EXPECT_EQ(commissione_in_tabella(config[CHIAVE_COMMISSIONI], "smarkets"), 2.0);
    EXPECT_EQ(commissione_book(config, "snai"), 0.0);
    // Back to 0 the key leaves the table: the record is the one it was.
    imposta_commissione_book(config, "smarkets", 0.0);
    EXPECT_EQ(config[CHIAVE_COMMISSIONI], Config({{"betfair", 4.5}}));
    // What a hand-edited file may hold counts as no commission.
    config[CHIAVE_COMMISSIONI]["x"] = "5";
    config[CHIAVE_COMMISSIONI]["y"] = -1.0;
    EXPECT_EQ(commissione_book(config, "x"), 0.0);
    EXPECT_EQ(commissione_book(config, "y"), 0.0);
    config[CHIAVE_COMMISSIONI] = Config::array();
    EXPECT_EQ(commissione_book(config, "betfair"), 0.0);
}
