/*
 * Runs the quillmere-cli executable as a child process and checks its line protocol: JSON objects
 * go in one per line, and JSON results come out in the same order. The helper feeds the input,
 * waits for the end and parses the output. The tests then compare whole lines, key order included,
 * and check that a bad line yields an error object without stopping the rest.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <QProcess>
#include <QString>
#include <QStringList>

using json = nlohmann::ordered_json;

namespace {

// Runs a subcommand of the CLI with the given input lines; returns its output lines.
std::vector<json> esegui(const char* comando, const std::string& ingresso) {
    QProcess p;
    p.start(QStringLiteral(QUILLMERE_BIN_DIR "/quillmere-cli"), {QString::fromUtf8(comando)});
    EXPECT_TRUE(p.waitForStarted());
    p.write(ingresso.data(), static_cast<qint64>(ingresso.size()));
    // Marks the end of the input; a child that reads until then would otherwise keep waiting and
    // the 30-second limit would expire.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    std::vector<json> righe;
    for (const auto& r : p.readAllStandardOutput().split('\n')) {
        // The newline that ends the output leaves an empty last piece, which json::parse would
        // reject with an exception.
        if (!r.isEmpty()) {
            righe.push_back(json::parse(r.toStdString()));
        }
    }
    return righe;
}

} // namespace

TEST(CliEsiti, EsitiConRigheIlleggibiliCheNonFermanoLeSuccessive) {
    const auto out = esegui(
        "esiti",
        R"({"home": 1, "away": 1, "mercato": "U/O 2", "mercato_etichetta": "", "esiti": ["Under", "Over"]}
non json

{"home": 2, "away": "1"}
{"home": 2, "away": 3, "mercato": "U/O 4.5", "esiti": ["Under 2.5", "Over 1.5"]}
)");
    // Five lines with content and a blank one give four results... the blank line produces none.
    ASSERT_EQ(out.size(), 4u);
    // One goal each makes 2, exactly the line of the market, so nothing wins and both outcomes are
    // refunded.
    EXPECT_EQ(out[0].dump(), R"({"categoria":"uo","vincenti_da_punteggio":[],"esiti_vincenti":[],)"
                             R"("esiti_rimborsati":["Over","Under"],"push":true})");
    EXPECT_TRUE(out[1].contains("errore"));
    EXPECT_TRUE(out[2].contains("errore"));
    // Five goals are over 1.5 and not under 2.5.
    EXPECT_EQ(out[3]["vincenti_da_punteggio"], json::array({"Over 1.5"}));
    EXPECT_EQ(out[3]["esiti_vincenti"], json::array({"Over 1.5"}));
}

TEST(CliEsiti, SimilaritaEAbbina) {
    auto out = esegui("similarita", "{\"a\": \"Malm\u00f6 FF\", \"b\": \"Malmo\"}\n{\"a\": 3}\n");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].dump(), R"({"a_norm":"malmo ff","b_norm":"malmo","similarita":0.92})");
    EXPECT_TRUE(out[1].contains("errore"));

    out = esegui(
        "abbina",
        R"({"match": "A vs B", "commence_time": "2026-07-22T18:00:00Z", "righe": [{"home": "B", "away": "A", "home_goals": 2, "away_goals": 1, "kickoff": "2026-07-22T20:00:00+02:00", "fixture_id": 7, "sport_id": 1, "fonte": "diretta"}]}
{"match": "A vs B", "righe": [{"home": "C", "away": "D", "home_goals": 0, "away_goals": 0}], "soglia": 0.5}
{"match": "A vs B", "righe": [{"home": "B"}]}
)");
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].dump(),
              R"({"confidenza":1.0,"home":"A","away":"B","home_goals":1,)"
              R"("away_goals":2,"fixture_id":7,"kickoff":"2026-07-22T20:00:00+02:00",)"
              R"("sport_id":1,"fonte":"diretta"})");
    // No match is a JSON null, distinct from the error object given for a row that lacks its
    // fields.
    EXPECT_TRUE(out[1].is_null());
    EXPECT_TRUE(out[2].contains("errore"));
}
