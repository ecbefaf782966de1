/*
 * Checks the function that turns one JSON request line into one JSON reply line. Good requests are
 * read back both as raw text and as parsed JSON, with default settings and a null odd among them.
 * Unusable lines must give an object holding just an error message.
 */
#include "stakes/riga_stakes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using quillmere::stakes::risposta_riga_stakes;
using json = nlohmann::ordered_json;

TEST(RigaStakes, RispostaConLaRipartizioneOttimizzata) {
    const std::string risposta = risposta_riga_stakes(
        R"({"quote": [2.1, 2.0], "budget": 100, "precisione": 1, "finestra": 5})");
    // Searching from the end with position 0 is a starts-with test. It reads the raw text because
    // parsing would hide the spacing and the 47.0 form.
    EXPECT_EQ(risposta.rfind(R"({"stakes": [47.0, 49.0], "ritorni": [)", 0), 0u) << risposta;
    const json r = json::parse(risposta);
    std::vector<std::string> chiavi;
    for (auto it = r.begin(); it != r.end(); ++it) {
        chiavi.push_back(it.key());
    }
    // ordered_json keeps keys as they were written, so this pins the field order of the reply.
    EXPECT_EQ(chiavi,
              (std::vector<std::string>{"stakes", "ritorni", "budget_reale", "ritorno_garantito",
                                        "profitto_reale", "profitto_reale_pct", "gia_ottimale",
                                        "migliorato", "decimali"}));
    EXPECT_EQ(r["ritorni"][1], 98.0);
    EXPECT_EQ(r["budget_reale"], 96.0);
    EXPECT_EQ(r["ritorno_garantito"], 98.0);
    EXPECT_EQ(r["migliorato"], true);
    EXPECT_EQ(r["gia_ottimale"], false);
    EXPECT_EQ(r["decimali"], 0);
    EXPECT_NE(risposta.find(R"("decimali": 0})"), std::string::npos);
}

TEST(RigaStakes, ValoriPredefinitiEQuoteNulle) {
    const json predefiniti =
        json::parse(risposta_riga_stakes(R"({"quote": [2.25, 1.95], "budget": 100})"));
    // Same split as precision 1 and window 5 give in the calculator tests: 46 and 53, 99 staked in
    // all.
    EXPECT_EQ(predefiniti["stakes"], json::parse("[46.0, 53.0]"));
    const json fine = json::parse(
        risposta_riga_stakes(R"({"quote": [2.1, 2.0], "budget": 100, "precisione": 0.25})"));
    EXPECT_EQ(fine["decimali"], 2);
    const json nulla =
        json::parse(risposta_riga_stakes(R"({"quote": [2.1, null], "budget": 100})"));
    // The leg without odds takes the minimum stake on top of the full budget, 101 in all, and
    // returns 0.
    EXPECT_EQ(nulla["stakes"], json::parse("[100.0, 1.0]"));
    EXPECT_EQ(nulla["ritorni"][1], 0.0);
    EXPECT_EQ(nulla["gia_ottimale"], true);
}

TEST(RigaStakes, RigheIlleggibiliDannoErrore) {
    const char* righe[] = {
        "",
        "non json",
        "[2.1, 2.0]",
        R"({"budget": 100})",
        R"({"quote": "2.1,2.0", "budget": 100})",
        R"({"quote": [2.1, "2.0"], "budget": 100})",
        R"({"quote": [2.1, 2.0]})",
        R"({"quote": [2.1, 2.0], "budget": "100"})",
        R"({"quote": [2.1, 2.0], "budget": 100, "precisione": "1"})",
        R"({"quote": [2.1, 2.0], "budget": 100, "finestra": true})",
        "{\"quote\": [2.1], \"budget\": 1\xff}",
    };
    for (const char* riga : righe) {
        const std::string risposta = risposta_riga_stakes(riga);
        // With exceptions off, bad JSON comes back as a discarded value, so the next check fails
        // and shows the line.
        const json r = json::parse(risposta, nullptr, false);
        ASSERT_TRUE(r.is_object()) << riga;
        EXPECT_EQ(r.size(), 1u) << riga;
        EXPECT_TRUE(r["errore"].is_string()) << riga;
        EXPECT_EQ(risposta.rfind(R"({"errore": ")", 0), 0u);
    }
}
