#include "settlement/confronto_nomi.h"
#include "settlement/gestalt.h"
#include "settlement/vornic_esiti.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

#include <QList>
#include <QString>

using namespace quillmere::settlement;

namespace {

std::u32string codici(const std::string& utf8) {
    const auto u = QString::fromStdString(utf8).toUcs4();
    return std::u32string(u.begin(), u.end());
}

double da_esadecimale(const std::string& testo) {
    return std::strtod(testo.c_str(), nullptr);
}

} // namespace

// Vectors written by the reference sequence matcher: every value must be equal to the bit.
TEST(Gestalt, VettoriDiRiferimentoUgualiAlBit) {
    std::ifstream f(QUILLMERE_SOURCE_DIR "/tests/settlement/data/vettori_gestalt.jsonl");
    ASSERT_TRUE(f.good());
    std::string riga;
    int rapporti = 0, lunghi = 0, ascii = 0, nomi = 0, nomi_lunghi_gestalt = 0;
    while (std::getline(f, riga)) {
        const auto v = nlohmann::json::parse(riga);
        const auto a = v["a"].get<std::string>();
        const auto b = v["b"].get<std::string>();
        if (v["tipo"] == "rapporto") {
            const double atteso = da_esadecimale(v["rapporto"]);
            const auto ca = codici(a), cb = codici(b);
            EXPECT_EQ(rapporto_gestalt(ca, cb), atteso) << a << " | " << b;
            if (ca.size() == a.size() && cb.size() == b.size()) {
                // ASCII: bytes are the code points.
                EXPECT_EQ(rapporto_gestalt_byte(a, b), atteso) << a << " | " << b;
                ascii += 1;
            }
            ++rapporti;
            lunghi += cb.size() >= 200;
        } else {
            const double atteso = da_esadecimale(v["similarita"]);
            EXPECT_EQ(normalizza_nome(a), v["a_norm"].get<std::string>()) << a;
            EXPECT_EQ(normalizza_nome(b), v["b_norm"].get<std::string>()) << b;
            EXPECT_EQ(similarita(a, b), atteso) << a << " | " << b;
            // The prepared names of the matching pass give the same value, and their cheap
            // bound is never below it.
            const NomeConfronto pa(normalizza_nome(a)), pb(normalizza_nome(b));
            EXPECT_EQ(similarita_confronto(pa, pb), atteso) << a << " | " << b;
            EXPECT_GE(limite_similarita(pa, pb), atteso) << a << " | " << b;
            ++nomi;
            nomi_lunghi_gestalt += normalizza_nome(b).size() >= 200 && atteso < 0.9;
        }
    }
    // The file must exercise the long-sequence rule on both kinds of vectors.
    EXPECT_GT(rapporti, 200);
    EXPECT_GT(lunghi, 50);
    EXPECT_GT(ascii, 150);
    EXPECT_GT(nomi, 300);
    EXPECT_GT(nomi_lunghi_gestalt, 20);
}

TEST(Gestalt, ElementiSonoCodiciNonUnitaUtf16) {
    // One astral character is one item: "😀a" against "😀b" shares 1 of 4 items.
    EXPECT_EQ(rapporto_gestalt(U"\U0001F600a", U"\U0001F600b"), 0.5);
    EXPECT_EQ(rapporto_gestalt(U"", U""), 1.0);
    EXPECT_EQ(rapporto_gestalt(U"abc", U""), 0.0);
    EXPECT_EQ(rapporto_gestalt_byte("abcd", "bcde"), 0.75);
}
