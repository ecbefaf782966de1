// AiScore against a real risultati-sim: the day message it encodes, the query and the cascade.
#include "settlement/aiuti_fonti.h"
#include "settlement/fonte_aiscore.h"
#include "settlement/fonti_http.h"
#include "support/sim_risultati.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <QDateTime>

namespace {

using namespace quillmere::settlement;
using json = nlohmann::ordered_json;
using quillmere::test::SimRisultati;

// Unlike a match open to several sources, each one here must name its own. A braced {"aiscore"} at
// the call becomes a JSON array with one element.
json partita(const std::string& home, const std::string& away, const std::string& kickoff, int g1,
             int g2, json fonti) {
    return {{"home", home},
            {"away", away},
            {"kickoff", kickoff},
            {"home_goals", g1},
            {"away_goals", g2},
            {"sport_id", 1},
            {"campionato", "Kolmonen"},
            {"fonti", std::move(fonti)}};
}

// Settings come from the simulator's own configuration, so requests reach it and richieste_di can
// count them.
ImpostazioniFonti impostazioni(const SimRisultati& sim) {
    return ImpostazioniFonti::da_config(sim.config_completa());
}

// Two of the three matches belong to aiscore and the third to fotmob, so two rows show that the
// day message holds its own source's matches only.
TEST(FonteAiscoreSim, LeggeIlMessaggioDelGiornoEloFaTrovareAllaCascata) {
    const QDateTime inizio = QDateTime::currentDateTimeUtc().addSecs(-3 * 3600);
    const std::string iso = inizio.toString(Qt::ISODate).toStdString();
    SimRisultati sim(json::array({partita("FC Vaajakoski/2", "JPS", iso, 3, 1, {"aiscore"}),
                                  partita("Gnistan", "Keupa", iso, 0, 0, {"aiscore"}),
                                  partita("Ilves", "KuPS", iso, 1, 1, {"fotmob"})}));
    ASSERT_TRUE(sim.pronto());
    const auto f = impostazioni(sim);
    auto http = crea_accesso_http_fonti();
    // The day is taken from the kick-off, not from now: three hours ago may still be yesterday.
    auto righe = FonteAiscore(http, f.aiscore).fetch_fixtures_aiscore(inizio.toLocalTime());
    ASSERT_EQ(righe.size(), 2u);
    // Sorting by home name fixes the indices used below, whatever order the message had.
    std::sort(righe.begin(), righe.end(),
              [](const auto& a, const auto& b) { return a.home < b.home; });
    EXPECT_EQ(righe[0].home, "FC Vaajakoski/2");
    EXPECT_EQ(righe[0].away, "JPS");
    EXPECT_EQ(righe[0].home_goals, 3);
    EXPECT_EQ(righe[0].away_goals, 1);
    ASSERT_TRUE(righe[0].kickoff);
    EXPECT_EQ(righe[0].kickoff, kickoff_da_epoch(inizio.toSecsSinceEpoch()));
    // The id must be a JSON string, since get<std::string>() throws on a number, and it must be 15
    // characters long.
    EXPECT_EQ(righe[0].fixture_id.get<std::string>().size(), 15u);
    EXPECT_EQ(righe[1].home, "Gnistan");
    // A goalless side has to come through as 0 and not be taken for a missing score.
    EXPECT_EQ(righe[1].home_goals, 0);

    // The registry asks AiScore for a football day.
    auto registro = crea_registro_fonti_http(f, http);
    const auto dal_registro = registro->fetch_fixtures_fonte(
        "aiscore", inizio.toLocalTime(), {1}, "", "FC Vaajakoski/2 - JPS", "Kolmonen");
    EXPECT_EQ(dal_registro.size(), 2u);
    // One request from the direct call and one through the registry.
    EXPECT_EQ(sim.richieste_di("aiscore"), 2);
}

// Three ways to get no rows without an exception: an HTTP error, an empty day and a source with no
// address.
TEST(FonteAiscoreSim, RisposteCorteErroriEIndirizzoVuoto) {
    SimRisultati sim(json::array(), {"--fonte", "aiscore=errore:503"});
    ASSERT_TRUE(sim.pronto());
    auto f = impostazioni(sim);
    auto http = crea_accesso_http_fonti();
    const QDateTime oggi = QDateTime::currentDateTime();
    EXPECT_TRUE(FonteAiscore(http, f.aiscore).fetch_fixtures_aiscore(oggi).empty());
    ASSERT_TRUE(sim.imposta("aiscore", "normale"));
    // An empty day is a message under 50 bytes.
    EXPECT_TRUE(FonteAiscore(http, f.aiscore).fetch_fixtures_aiscore(oggi).empty());
    // One request per call so far, so the 503 was not retried.
    EXPECT_EQ(sim.richieste_di("aiscore"), 2);
    // With an empty base the source is switched off. The registry is built after this change so
    // that it receives the cleared address.
    f.aiscore.base.clear();
    EXPECT_TRUE(FonteAiscore(http, f.aiscore).fetch_fixtures_aiscore(oggi).empty());
    EXPECT_EQ(crea_registro_fonti_http(f, http)
                  ->fetch_fixtures_fonte("aiscore", oggi, {1}, "", "", "")
                  .size(),
              0u);
    // Still 2: neither the direct call nor the registry sent anything once the address was empty.
    EXPECT_EQ(sim.richieste_di("aiscore"), 2);
}

} // namespace
