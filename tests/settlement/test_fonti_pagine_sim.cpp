// Futbol24 and Scoremer against a real risultati-sim serving team and league pages.
#include "settlement/fonte_futbol24.h"
#include "settlement/fonte_scoremer.h"
#include "settlement/fonti_http.h"
#include "support/sim_risultati.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

using namespace quillmere::settlement;
using json = nlohmann::ordered_json;
using quillmere::test::SimRisultati;

// Builds one finished match in the form the simulator takes. The kickoff is three hours before
// now, the same instant that tre_ore_fa gives, so the day asked for and the day served agree. The
// fonti argument lists the sources that serve the match; a test that wants missing pages names a
// different source, as the fotmob match further down does for Futbol24.
json partita(const std::string& home, const std::string& away, int g1, int g2, json fonti,
             const std::string& paese = "Finland") {
    const std::string iso =
        QDateTime::currentDateTimeUtc().addSecs(-3 * 3600).toString(Qt::ISODate).toStdString();
    return {{"home", home},
            {"away", away},
            {"kickoff", iso},
            {"home_goals", g1},
            {"away_goals", g2},
            {"sport_id", 1},
            {"campionato", "Kolmonen"},
            {"paese", paese},
            {"fonti", std::move(fonti)}};
}

// Takes the source settings from the simulator's own configuration, so the requests reach it and
// show up in its counters.
ImpostazioniFonti impostazioni(const SimRisultati& sim) {
    return ImpostazioniFonti::da_config(sim.config_completa());
}

QDateTime tre_ore_fa() {
    return QDateTime::currentDateTime().addSecs(-3 * 3600);
}

// A slug turns each run of spaces, slashes and other signs into one hyphen, drops the letter
// outside ASCII and leaves no hyphen at either end, while letter case stays. The variants begin
// with the name as written and then swap a final 2 with II, so a second team is looked up under
// both spellings.
TEST(SlugFutbol24, VariantiEPaesi) {
    EXPECT_EQ(_slug_futbol24("  FC Vaajakoski/2 "), "FC-Vaajakoski-2");
    EXPECT_EQ(_slug_variants_futbol24("FC Vaajakoski/2"),
              (std::vector<std::string>{"FC-Vaajakoski-2", "FC-Vaajakoski-II"}));
    EXPECT_EQ(_slug_variants_futbol24("Vaajakoski II"),
              (std::vector<std::string>{"Vaajakoski-II", "Vaajakoski-2"}));
    EXPECT_EQ(_slug_futbol24("Åland — United  (W)"), "land-United-W");
    const auto paesi = _ordina_paesi_futbol24("Kolmonen");
    ASSERT_EQ(paesi.size(), 34u);
    EXPECT_EQ(paesi[0], "Finland");
    // This hint points to two countries and not to Finland. Australia and Italy move to the front
    // in the order the hint names their leagues, and Finland in third place shows that it heads
    // the countries left over.
    const auto misti = _ordina_paesi_futbol24("A-League Serie A");
    EXPECT_EQ(misti[0], "Australia");
    EXPECT_EQ(misti[1], "Italy");
    EXPECT_EQ(misti[2], "Finland");
}

TEST(SlugScoremer, LegheESquadre) {
    EXPECT_EQ(scoremer_league_urls_da_hint("Kolmonen", "A - B"),
              (std::vector<std::string>{"/en/football/league/finland-kolmonen-1271"}));
    EXPECT_EQ(scoremer_league_urls_da_hint("Finland", "Vaajakoski - JPS"),
              (std::vector<std::string>{"/en/football/league/finland-kolmonen-1271"}));
    EXPECT_TRUE(scoremer_league_urls_da_hint("Serie A", "Inter - Milan").empty());
    // A final II gains a digit form, but the name ending in 2 below gains no Roman one, unlike the
    // Futbol24 variants. The list can be longer than what a search uses: further down only two
    // slugs are asked for each team.
    EXPECT_EQ(_scoremer_team_slugs("Vaajakoski II"),
              (std::vector<std::string>{"vaajakoski-ii", "vaajakoski-2", "fc-vaajakoski-ii"}));
    EXPECT_EQ(_scoremer_team_slugs("FC Vaajakoski/2"),
              (std::vector<std::string>{"fc-vaajakoski-2", "fc-fc-vaajakoski-2"}));
}

TEST(PagineSim, Futbol24TrovaLaPartitaInFinlandiaPerPrima) {
    SimRisultati sim(json::array({partita("FC Vaajakoski/2", "JPS", 2, 0, {"futbol24"})}));
    ASSERT_TRUE(sim.pronto());
    FonteFutbol24 f(crea_accesso_http_fonti(), impostazioni(sim).futbol24);
    const auto righe = f.fetch_fixtures_futbol24(tre_ore_fa(), "FC Vaajakoski/2 - JPS", "Kolmonen");
    ASSERT_EQ(righe.size(), 1u) << "rendered and embedded rows of one result are one row";
    EXPECT_EQ(righe[0].home, "FC Vaajakoski/2");
    EXPECT_EQ(righe[0].away, "JPS");
    EXPECT_EQ(righe[0].home_goals, 2);
    EXPECT_EQ(righe[0].away_goals, 0);
    EXPECT_EQ(righe[0].fonte, "futbol24");
    // The row has no kickoff although the simulated match has one, so a caller cannot check the
    // start time from it.
    EXPECT_FALSE(righe[0].kickoff);
    // One request is enough because Kolmonen puts Finland first and FC-Vaajakoski-2 is the first
    // home slug. A change in either order raises this count.
    EXPECT_EQ(sim.richieste_di("futbol24"), 1) << "Finland first, home slug first";
}

// The match is served by fotmob only, so the Futbol24 pages are missing. Each name has a single
// slug, which makes two pages for a country, and the twelfth miss falls at the end of the sixth
// country.
TEST(PagineSim, Futbol24DodiciPagineMancantiEMissCache) {
    SimRisultati sim(json::array({partita("Ilves", "KuPS", 1, 1, {"fotmob"})}));
    ASSERT_TRUE(sim.pronto());
    auto http = crea_accesso_http_fonti();
    FonteFutbol24 f(http, impostazioni(sim).futbol24);
    EXPECT_TRUE(f.fetch_fixtures_futbol24(tre_ore_fa(), "Ilves - KuPS", "Kolmonen").empty());
    EXPECT_EQ(sim.richieste_di("futbol24"), 12) << "twelve Page Not Found pages end the attempt";
    // The same session and day within six hours asks nothing.
    EXPECT_TRUE(f.fetch_fixtures_futbol24(tre_ore_fa(), " ILVES - kups ", "Kolmonen").empty());
    // The unchanged count shows that the key ignores case and outer spaces: both spellings fall
    // under the day followed by "|ilves - kups".
    EXPECT_EQ(sim.richieste_di("futbol24"), 12);
    // Another day is another key; an expired key asks again.
    const std::string chiave =
        QDate::currentDate().addDays(-3).toString(Qt::ISODate).toStdString() + "|ilves - kups";
    // Three days back cannot be the day used above, which is today or yesterday depending on the
    // hour, so this key must start out unknown.
    EXPECT_FALSE(http->tabelle().miss_futbol24(chiave, std::chrono::steady_clock::now()));
    // The time passed here is the end of the entry, not its start. Set to the present moment, the
    // entry has already run out at the lookup below.
    http->tabelle().segna_miss_futbol24(chiave, std::chrono::steady_clock::now());
    EXPECT_FALSE(http->tabelle().miss_futbol24(chiave, std::chrono::steady_clock::now()));
}

TEST(PagineSim, Futbol24SiFermaDopoIlPaeseCheArrivaAVentiPagine) {
    // A team page in each of the first seven countries of the Kolmonen order keeps the misses
    // from ever reaching twelve; none of them holds the match asked.
    json partite = json::array();
    for (const char* paese :
         {"Finland", "Sweden", "Norway", "Denmark", "Iceland", "Estonia", "Latvia"}) {
        partite.push_back(partita("Vaajakoski II", "Haka", 1, 0, {"futbol24"}, paese));
    }
    // The bound of 20 is checked after a whole country, not after each page. With three slugs the
    // count of 18 is still below it, so the seventh country is asked in full and the total is 21;
    // with four slugs it lands on 20 and stops there.
    const struct {
        const char* match;
        long long richieste; // slugs per country times the countries until 20 were asked
    } casi[] = {
        {"Vaajakoski II - JPS", 21},      // three slugs: 18 after six countries, 21 after seven
        {"Vaajakoski II - Honka II", 20}, // four slugs: 20 after five countries
    };
    for (const auto& c : casi) {
        // A new simulator for each case starts the request counter from zero.
        SimRisultati sim(partite);
        ASSERT_TRUE(sim.pronto());
        auto http = crea_accesso_http_fonti();
        FonteFutbol24 f(http, impostazioni(sim).futbol24);
        const auto righe = f.fetch_fixtures_futbol24(tre_ore_fa(), c.match, "Kolmonen");
        EXPECT_EQ(sim.richieste_di("futbol24"), c.richieste) << c.match;
        // Rows come back although none is the match asked for: the source hands on what its pages
        // held and leaves the choice to the caller.
        ASSERT_FALSE(righe.empty()) << c.match;
        EXPECT_EQ(righe[0].away, "Haka") << c.match;
        // Pages that answered are no miss: the same attempt asks again.
        (void)f.fetch_fixtures_futbol24(tre_ore_fa(), c.match, "Kolmonen");
        EXPECT_EQ(sim.richieste_di("futbol24"), 2 * c.richieste) << c.match;
    }
}

// The match exists for Futbol24, so the empty answer comes from the 403 alone. Such pages use up
// the same twelve tries as missing ones, but the source is not marked as blocked, in contrast to
// the Scoremer block below.
TEST(PagineSim, Futbol24Un403NonBloccaNulla) {
    SimRisultati sim(json::array({partita("Ilves", "KuPS", 1, 1, {"futbol24"})}),
                     {"--fonte", "futbol24=errore:403"});
    ASSERT_TRUE(sim.pronto());
    auto http = crea_accesso_http_fonti();
    FonteFutbol24 f(http, impostazioni(sim).futbol24);
    EXPECT_TRUE(f.fetch_fixtures_futbol24(tre_ore_fa(), "Ilves - KuPS", "").empty());
    EXPECT_EQ(sim.richieste_di("futbol24"), 12);
    EXPECT_FALSE(http->tabelle().bloccata("futbol24"));
}

// Both league matches come back, not just the one asked for. The search ends at the league page
// because it holds the asked pair; without that pair the team pages follow, as the next test
// shows.
TEST(PagineSim, ScoremerPartiDallaLegaKolmonen) {
    SimRisultati sim(json::array({partita("Vaajakoski II", "Gnistan", 3, 2, {"scoremer"}),
                                  partita("Metso", "Keupa", 0, 1, {"scoremer"})}));
    ASSERT_TRUE(sim.pronto());
    FonteScoremer f(crea_accesso_http_fonti(), impostazioni(sim).scoremer);
    const auto righe =
        f.fetch_fixtures_scoremer(tre_ore_fa(), "Vaajakoski II - Gnistan", "Kolmonen");
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(righe[0].home, "Vaajakoski II");
    EXPECT_EQ(righe[0].away, "Gnistan");
    EXPECT_EQ(righe[0].home_goals, 3);
    EXPECT_EQ(righe[0].away_goals, 2);
    EXPECT_EQ(righe[0].fonte, "scoremer");
    EXPECT_EQ(sim.richieste_di("scoremer"), 1) << "the league page had it";
}

TEST(PagineSim, ScoremerChiedeOgniPaginaCandidataUnaVoltaSola) {
    // The league page and two slugs of each team are all the pages there are to ask: five,
    // under the bound of eight.
    const struct {
        const char* nome;
        json partite;
        std::size_t righe;
    } casi[] = {
        {"nessuna pagina", json::array(), 0},
        {"pagine senza la partita",
         json::array({partita("Vaajakoski II", "Haka", 1, 0, {"scoremer"})}), 1},
    };
    for (const auto& c : casi) {
        SimRisultati sim(c.partite);
        ASSERT_TRUE(sim.pronto());
        FonteScoremer f(crea_accesso_http_fonti(), impostazioni(sim).scoremer);
        const auto righe =
            f.fetch_fixtures_scoremer(tre_ore_fa(), "Vaajakoski II - Gnistan II", "Kolmonen");
        // One league page, two slugs for Vaajakoski II and two for Gnistan II make 1 + 2 + 2 = 5.
        // Finding the Haka row does not shorten the search, since it is not the pair asked for.
        EXPECT_EQ(sim.richieste_di("scoremer"), 5) << c.nome;
        EXPECT_EQ(righe.size(), c.righe) << c.nome << ": a row seen on two pages is one row";
    }
}

TEST(PagineSim, ScoremerIpBloccatoLaDisabilita) {
    SimRisultati sim(json::array({partita("Vaajakoski II", "Gnistan", 3, 2, {"scoremer"})}),
                     {"--fonte", "scoremer=bloccato"});
    ASSERT_TRUE(sim.pronto());
    auto http = crea_accesso_http_fonti();
    FonteScoremer f(http, impostazioni(sim).scoremer);
    // Capture has to begin before the fetch, because the block is reported while the fetch runs.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(
        f.fetch_fixtures_scoremer(tre_ore_fa(), "Vaajakoski II - Gnistan", "Kolmonen").empty());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Scoremer: IP bloccato, fonte disabilitata per questo avvio"),
              std::string::npos)
        << log;
    EXPECT_EQ(sim.richieste_di("scoremer"), 1);
    // The simulator now answers normally, so a second empty result without a new request can only
    // come from the block remembered on this side.
    ASSERT_TRUE(sim.imposta("scoremer", "normale"));
    EXPECT_TRUE(
        f.fetch_fixtures_scoremer(tre_ore_fa(), "Vaajakoski II - Gnistan", "Kolmonen").empty());
    EXPECT_EQ(sim.richieste_di("scoremer"), 1) << "disabled for the run";
}

TEST(PagineSim, LaCascataArrivaAllePagine) {
    SimRisultati sim(json::array({partita("FC Vaajakoski/2", "JPS", 1, 0, {"futbol24"})}));
    ASSERT_TRUE(sim.pronto());
    auto registro = crea_registro_fonti_http(impostazioni(sim), crea_accesso_http_fonti());
    // Goes through the registry instead of the source class: source name, day, football as sport
    // 1, an empty API key, then the match and league hints. The hints must get through, because
    // the page slugs are built from them.
    const auto righe = registro->fetch_fixtures_fonte("futbol24", tre_ore_fa(), {1}, "",
                                                      "FC Vaajakoski/2 - JPS", "Kolmonen");
    ASSERT_EQ(righe.size(), 1u);
    EXPECT_EQ(righe[0].fonte, "futbol24");
}

} // namespace
