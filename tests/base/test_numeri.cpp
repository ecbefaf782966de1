#include "base/numeri.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace quillmere;

// Rounding works on the stored binary value, not on the digits in the source: 2.675 is held
// slightly below the tie, so it gives 2.67, while 0.375 is exact and goes to the even 0.38.
TEST(Numeri, ArrotondaDalValoreBinarioEsattoConPariSuiPareggi) {
    struct Caso {
        double valore;
        int decimali;
        const char* atteso;
    };
    const Caso casi[] = {
        {0.125, 2, "0.12"},  // exact tie: to even
        {0.375, 2, "0.38"},  // exact tie: to even
        {62.5, 0, "62"},     // exact tie: to even
        {63.5, 0, "64"},     // exact tie: to even
        {2.675, 2, "2.67"},  // binary value is below the tie
        {1.005, 2, "1.00"},  // binary value is below the tie
        {-0.001, 2, "0.00"}, // no negative zero on screen
        {1234.5678, 3, "1234.568"},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(testo_fisso(c.valore, c.decimali), c.atteso) << c.valore;
        // Zero and negative zero compare equal here, so only the text check above catches a lost
        // sign rule.
        EXPECT_EQ(arrotonda(c.valore, c.decimali), std::stod(c.atteso)) << c.valore;
    }
    EXPECT_EQ(testo_fisso_virgola(1234.5, 2), "1234,50");
}

TEST(Numeri, TestoBreveRileggeLoStessoDouble) {
    EXPECT_EQ(testo_breve(2.1), "2.1");
    EXPECT_EQ(testo_breve(100.0), "100");
    EXPECT_EQ(testo_breve_float(100.0), "100.0");
    // Fewer digits would read back as a different double.
    EXPECT_EQ(testo_breve_float(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(testo_breve_float(1e-7), "1e-07");
}

TEST(LeggiDecimale, VirgolaEPuntoComeSeparatore) {
    struct Caso {
        const char* testo;
        std::optional<double> atteso;
    };
    // Empty braces mean refused. One separator is allowed, so "1,000.5" is not read as a thousand.
    const std::vector<Caso> casi = {
        {"1,72", 1.72}, {"1.72", 1.72}, {"40,5", 40.5}, {"250", 250.0},  {"-0,26", -0.26},
        {",5", 0.5},    {"5,", 5.0},    {"+2.1", 2.1},  {"1,000.5", {}}, {"1.2.3", {}},
        {"", {}},       {"-", {}},      {"12a", {}},    {"1 000", {}},   {" 2", {}},
        {"1e3", {}},    {",", {}},
    };
    for (const auto& c : casi) {
        const auto v = quillmere::leggi_decimale(c.testo);
        ASSERT_EQ(v.has_value(), c.atteso.has_value()) << c.testo;
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.atteso) << c.testo;
        }
    }
}

TEST(LeggiImporto, MigliaiaEDecimaliSenzaIndovinare) {
    struct Caso {
        const char* testo;
        int decimali;
        std::optional<double> atteso;
        bool ambiguo;
    };
    const std::vector<Caso> casi = {
        {"1.250,40", 2, 1250.40, false},
        {"1 250,40", 2, 1250.40, false},
        {"1\xc2\xa0"
         "250,40",
         2, 1250.40, false},
        {"1250,40", 2, 1250.40, false},
        {"1250.40", 2, 1250.40, false},
        {"1 250.40", 2, 1250.40, false},
        {"1.250.000", 2, 1250000.0, false},
        {"-1.250,5", 2, -1250.5, false},
        {"40,5", 2, 40.5, false},
        {",5", 2, 0.5, false},
        {"1.250", 2, {}, true},
        {"1,250", 2, {}, true},
        {"12.500", 0, {}, true},
        {"1,250,000", 2, {}, true},
        {"1,250.40", 2, {}, true},
        {"1.250", 3, 1.25, false}, // odds keep three decimals
        {"0,250", 2, {}, false},   // a third decimal, not a thousands group
        {"1234,567", 2, {}, false},
        {"12.50.0", 2, {}, false},
        {"1 25", 2, {}, false},
        {"1 250.000,5", 2, {}, false},
        {"", 2, {}, false},
        {"1e3", 2, {}, false},
    };
    for (const auto& c : casi) {
        const auto l = quillmere::leggi_importo(c.testo, c.decimali);
        EXPECT_EQ(l.ambiguo, c.ambiguo) << c.testo;
        ASSERT_EQ(l.valore.has_value(), c.atteso.has_value()) << c.testo;
        if (l.valore) {
            EXPECT_DOUBLE_EQ(*l.valore, *c.atteso) << c.testo;
        }
    }
}
