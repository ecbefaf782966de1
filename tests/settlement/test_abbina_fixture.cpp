/*
 * Exercises the steps that lead from a session's sport, match text and start instant to one result
 * row. The sport text gives the ids and the championship, the instant gives the days to ask for,
 * and abbina_fixture then picks a row by name similarity, closeness in time and a threshold. Rows
 * are built in memory, so the outcome depends on the arguments alone, apart from the check on
 * today's date. The last test repeats searches through a shared MemoriaNomi and compares them with
 * the same searches made without it.
 */
#include "settlement/abbina_fixture.h"
#include "settlement/memoria_nomi.h"
#include "settlement/vornic_esiti.h"

#include <gtest/gtest.h>

using namespace quillmere::settlement;

namespace {

// Without a kick-off the row escapes both the time rule and the closeness bonus, so its score
// comes from the names alone. The id matters just where a test must tell which of several rows
// won.
RigaFixture riga(std::string home, std::string away, int hg, int ag,
                 std::optional<std::string> kickoff = std::nullopt, int id = 0) {
    RigaFixture r;
    r.home = std::move(home);
    r.away = std::move(away);
    r.home_goals = hg;
    r.away_goals = ag;
    r.kickoff = std::move(kickoff);
    r.fixture_id = id;
    r.fonte = "prova";
    return r;
}

} // namespace

TEST(SportSessione, IdECampionato) {
    // The list for an empty or unrecognised sport, and for table tennis too, which must not fall
    // into the {2} of "Tennis - ATP Roma". Vectors are compared whole, so the order of the ids is
    // part of the expectation.
    const std::vector<int> riserva = {1, 2, 3, 12, 6, 4, 7};
    const std::pair<const char*, std::vector<int>> casi[] = {
        {"Tennis Tavolo", riserva},
        {"Tennistavolo - WTT", riserva},
        {"Ping-Pong", riserva},
        {"", riserva},
        {"Freccette", riserva},
        {"Basketball - NBA", {3}},
        {"Basket - Serie A", {3}},
        {"Rugby Union", {22, 19}},
        {"Rugby League - NRL", {19}},
        {"Hockey su ghiaccio", {4}},
        {"Calcio - Northern League", {1}},
        {"Beach Soccer", {1}},
        {"Pallavolo - Superlega", {12}},
        {"Tennis - ATP Roma", {2}},
        {"Pallamano", {7}},
        {"Cricket", {13}},
        {"BASEBALL", {6}},
    };
    for (const auto& [sport, atteso] : casi) {
        EXPECT_EQ(sport_ids_da_sessione(sport), atteso) << sport;
    }
    EXPECT_EQ(estrai_campionato_da_sport("Calcio - Northern League"), "Northern League");
    // The cut falls on the first hyphen with spaces around it and the outer blanks go, so a later
    // " - " stays inside the championship. A bare hyphen, as in "Calcio-Serie A", separates
    // nothing.
    EXPECT_EQ(estrai_campionato_da_sport(" Tennis - ATP - Roma "), "ATP - Roma");
    EXPECT_EQ(estrai_campionato_da_sport("Calcio"), "");
    EXPECT_EQ(estrai_campionato_da_sport("Calcio-Serie A"), "");
}

TEST(GiorniDaChiedere, IstantePiuEMenoUnGiorno) {
    // The order is fixed: the instant itself, then a day later, then a day earlier. The checks are
    // on differences in seconds, which do not depend on a time zone.
    const auto giorni = giorni_da_chiedere("2026-07-22T18:00:00Z");
    ASSERT_EQ(giorni.size(), 3u);
    const auto t = giorni[0].toSecsSinceEpoch();
    EXPECT_EQ(giorni[1].toSecsSinceEpoch() - t, 86400);
    EXPECT_EQ(giorni[2].toSecsSinceEpoch() - t, -86400);
    // An instant that is missing or unreadable leaves a single entry, today by the local calendar,
    // rather than an empty list.
    for (const char* senza : {"", "non una data"}) {
        const auto oggi = giorni_da_chiedere(senza);
        ASSERT_EQ(oggi.size(), 1u);
        EXPECT_EQ(oggi[0].date(), QDate::currentDate());
    }
}

TEST(AbbinaFixture, OrientamentoRegolaOrariaEOrdine) {
    const char* ora = "2026-07-22T18:00:00Z";
    // A row listed the other way round is reported in the session's order.
    auto m = abbina_fixture("Stara Lubovna vs Sabinov", ora,
                            {riga("Sabinov", "Stara Lubovna", 2, 1, "2026-07-22T22:00:00+02:00")});
    // 22:00 at +02:00 is 20:00 UTC, two hours after the session's start. The names are exact and
    // the bonus applies, yet the confidence reported stays at 1.0. The goals move with their
    // teams, so 2-1 becomes 1-2, while the kick-off comes back as it was written, not converted to
    // UTC.
    ASSERT_TRUE(m);
    EXPECT_EQ(m->home, "Stara Lubovna");
    EXPECT_EQ(m->home_goals, 1);
    EXPECT_EQ(m->away, "Sabinov");
    EXPECT_EQ(m->away_goals, 2);
    EXPECT_EQ(m->confidenza, 1.0);
    EXPECT_EQ(m->kickoff, "2026-07-22T22:00:00+02:00");

    // 40 hours away: never matched, whatever the names.
    EXPECT_FALSE(
        abbina_fixture("Roma - Lazio", ora, {riga("Roma", "Lazio", 1, 0, "2026-07-24T10:00:00Z")}));
    // No commence time, or an unreadable kick-off: no time rule.
    EXPECT_TRUE(abbina_fixture("Roma - Lazio", "", {riga("Roma", "Lazio", 1, 0, "2026-07-24")}));
    // An unreadable kick-off counts as no kick-off; it does not throw the row out.
    EXPECT_TRUE(abbina_fixture("Roma - Lazio", ora, {riga("Roma", "Lazio", 1, 0, "domani")}));

    // 2 hours away gets the bonus: (0.75 + 1) / 2 + 0.05 passes 0.9, 4 hours away does not.
    const auto vicina = riga("Abcd", "Roma", 1, 0, "2026-07-22T20:00:00Z");
    // Abcd and Bcde share "bcd" and score 0.75, Roma scores 1, so the names alone give 0.875. The
    // 0.9 threshold sits between that and 0.925, which makes the bonus decide the match.
    const auto lontana = riga("Abcd", "Roma", 1, 0, "2026-07-22T22:00:00Z");
    m = abbina_fixture("Bcde - Roma", ora, {vicina}, 0.9);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->confidenza, 0.925);
    EXPECT_FALSE(abbina_fixture("Bcde - Roma", ora, {lontana}, 0.9));
    // With a lower threshold the same row matches: being four hours away costs it the bonus and
    // nothing else.
    EXPECT_EQ(abbina_fixture("Bcde - Roma", ora, {lontana}, 0.5)->confidenza, 0.875);

    // Equal scores: the first row stays; past 1.0 a later row still replaces an earlier one.
    m = abbina_fixture("Roma - Lazio", ora,
                       {riga("Roma", "Lazio", 1, 0, std::nullopt, 1),
                        riga("Roma", "Lazio", 2, 0, std::nullopt, 2)});
    EXPECT_EQ(m->fixture_id, 1);
    m = abbina_fixture("Roma - Lazio", ora,
                       {riga("Roma", "Lazio", 1, 0, std::nullopt, 1),
                        riga("Roma", "Lazio", 2, 0, "2026-07-22T18:30:00Z", 2),
                        riga("Roma", "Lazio", 3, 0, "2026-07-22T19:00:00Z", 3)});
    // Row 1 has no kick-off and stays at 1.0; rows 2 and 3 both earn the bonus. Row 3 wins
    // although row 2 starts closer, 30 minutes against 60, so the order of the rows decides here,
    // not the distance in time.
    EXPECT_EQ(m->fixture_id, 3);
    EXPECT_EQ(m->confidenza, 1.0);

    // No match comes back as an empty optional: for a text without two sides, for no rows, for
    // unrelated names, and for a perfect pair of names (1.0, no bonus) under a threshold of 1.01.
    EXPECT_FALSE(abbina_fixture("Roma", ora, {riga("Roma", "Lazio", 1, 0)}));
    EXPECT_FALSE(abbina_fixture("Roma - Lazio", ora, {}));
    EXPECT_FALSE(abbina_fixture("Roma - Lazio", ora, {riga("Napoli", "Torino", 1, 0)}));
    EXPECT_FALSE(abbina_fixture("Roma - Lazio", ora, {riga("Roma", "Lazio", 1, 0)}, 1.01));
}

// Pairs that must and must not match. The first group matches by the name rules alone and
// keeps matching; in the second the names are close but the sides differ: women, youth,
// reserves, City against United or Town.
TEST(AbbinaFixture, VetoSuSquadreDiverseDelloStessoClub) {
    struct Coppia {
        const char* match;
        const char* home;
        const char* away;
    };
    // Different spellings of one mark count as equal: "/2", "B" and "II"; "W", "Women" and
    // "Femminile"; "U19", "U-19" and "Primavera". A "City" that one name simply lacks is no
    // conflict, so Leicester City still finds Leicester.
    const Coppia devono[] = {
        {"Stara Lubovna vs Sabinov", "Sabinov", "Stara Lubovna"},
        {"Paris Saint-Germain - Lyon", "PSG", "Lyon"},
        {"FC Vaajakoski/2 - Kuopio", "Vaajakoski II", "Kuopio"},
        {"Vaajakoski B - Kuopio", "Vaajakoski II", "Kuopio"},
        {"Inter - Juventus", "Internazionale", "Juventus"},
        {"AS Roma - SS Lazio", "Roma", "Lazio"},
        {"Manchester City - Arsenal", "Man City", "Arsenal"},
        {"Manchester United - Arsenal", "Manchester Utd", "Arsenal"},
        {"Leicester City - Arsenal", "Leicester", "Arsenal"},
        {"Malmö FF - AIK", "Malmo FF", "AIK"},
        {"Juventus Women - Inter Women", "Juventus W", "Inter W"},
        {"Juventus Femminile - Inter Femminile", "Juventus Women", "Inter Women"},
        {"Juventus U19 - Inter U19", "Juventus Primavera", "Inter Primavera"},
        {"Juventus U19 - Inter U19", "Juventus U-19", "Inter U-19"},
        {"Bayern München II - 1860 München", "Bayern Munich II", "1860 Munich"},
        {"Manchester City - Manchester United", "Manchester City", "Manchester United"},
    };
    // A women's, youth or reserve mark present on one side alone is enough to refuse, in either
    // direction, and one such team spoils the pair even when the other is identical, as with
    // Kuopio. City, United and Town clash when both names carry one and they differ.
    const Coppia non_devono[] = {
        {"Manchester City vs Arsenal", "Manchester United", "Arsenal"},
        {"Manchester City vs Arsenal", "Manchester Utd", "Arsenal"},
        {"Juventus Women vs Inter Women", "Juventus", "Inter"},
        {"Juventus vs Inter", "Juventus Femminile", "Inter Femminile"},
        {"Arsenal - Chelsea", "Arsenal Ladies", "Chelsea Ladies"},
        {"Juventus U19 vs Inter U19", "Juventus", "Inter"},
        {"Juventus U19 vs Inter U19", "Juventus U21", "Inter U21"},
        {"Roma Primavera - Lazio Primavera", "Roma", "Lazio"},
        {"Vaajakoski - Kuopio", "Vaajakoski II", "Kuopio"},
        {"Bayern Munich - Augsburg", "Bayern Munich II", "Augsburg II"},
        {"Real Madrid - Barcelona", "Real Madrid Reserves", "Barcelona B"},
        {"Ajax - PSV", "Jong Ajax", "Jong PSV"},
        {"Huddersfield Town - Hull City", "Huddersfield City", "Hull City"},
    };
    for (const auto& c : devono) {
        // The empty instant switches off time rule and bonus, so these pairs must reach the
        // default threshold on their names.
        EXPECT_TRUE(abbina_fixture(c.match, "", {riga(c.home, c.away, 1, 0)}))
            << c.match << " | " << c.home << " - " << c.away;
    }
    for (const auto& c : non_devono) {
        // The threshold is lowered to 0.5 so that a refusal comes from the veto and not from a
        // score that happened to fall short.
        EXPECT_FALSE(abbina_fixture(c.match, "", {riga(c.home, c.away, 1, 0)}, 0.5))
            << c.match << " | " << c.home << " - " << c.away;
    }
    // The similarity itself is unchanged: only the matching refuses.
    EXPECT_EQ(similarita("Manchester City", "Manchester United"), 1.0);

    // Among rows of both sides the right one wins, and a derby against the reversed row gives
    // the goals to the right teams.
    const auto m = abbina_fixture("Juventus Women - Inter Women", "",
                                  {riga("Juventus", "Inter", 3, 0, std::nullopt, 1),
                                   riga("Juventus W", "Inter W", 0, 2, std::nullopt, 2)});
    // The men's row comes first and would stay on equal scores, so getting id 2 shows that it was
    // refused.
    ASSERT_TRUE(m);
    EXPECT_EQ(m->fixture_id, 2);
    // By similarity alone both orientations look perfect here. The veto must judge each
    // orientation separately, or City would be given United's single goal.
    const auto derby = abbina_fixture("Manchester City vs Manchester United", "",
                                      {riga("Manchester United", "Manchester City", 1, 3)});
    ASSERT_TRUE(derby);
    EXPECT_EQ(derby->home, "Manchester City");
    EXPECT_EQ(derby->home_goals, 3);
    EXPECT_EQ(derby->away, "Manchester United");
    EXPECT_EQ(derby->away_goals, 1);
}

// A memory shared by the searches of a run gives each search the answer it gives alone,
// whatever was searched before it and however small the memory is.
TEST(AbbinaFixture, MemoriaDellaRunNonCambiaLeRisposte) {
    const char* ora = "2026-07-22T18:00:00Z";
    // Roma and Lazio meet twice, in opposite order and about 48 hours apart, so the instant of a
    // search decides which row is eligible. Other rows have no kick-off or an unreadable one, to
    // cover the paths that skip the time rule.
    const std::vector<RigaFixture> giorno = {
        riga("Lazio", "Roma", 0, 2, "2026-07-22T20:05:00+02:00", 1),
        riga("Roma", "Lazio", 1, 1, "2026-07-24T20:00:00+02:00", 2),
        riga("Juventus W", "Inter W", 0, 2, std::nullopt, 3),
        riga("Juventus", "Inter", 3, 0, "non una data", 4),
        riga("Manchester United", "Manchester City", 1, 3, "2026-07-22T17:00:00Z", 5),
        riga("Vaajakoski II", "Kuopio", 2, 2, ora, 6),
    };
    struct Ricerca {
        const char* match;
        const char* commence;
        double soglia;
    };
    const Ricerca ricerche[] = {
        {"Roma - Lazio", ora, SOGLIA_MATCH_DEFAULT},
        {"Roma - Lazio", "", SOGLIA_MATCH_DEFAULT},
        {"AS Roma vs SS Lazio", "2026-07-24T18:00:00Z", SOGLIA_MATCH_DEFAULT},
        {"Juventus Women - Inter Women", "", SOGLIA_MATCH_DEFAULT},
        {"Juventus - Inter", ora, 0.5},
        {"Manchester City vs Manchester United", ora, SOGLIA_MATCH_DEFAULT},
        {"Vaajakoski B - Kuopio", ora, SOGLIA_MATCH_DEFAULT},
        {"Napoli - Torino", ora, 0.3},
        {"Roma", ora, SOGLIA_MATCH_DEFAULT},
    };
    // The large memory has room for all these names, while a capacity of 1 forces it to overflow
    // during the searches. The answers must be the same in both.
    for (const std::size_t capienza : {std::size_t{200'000}, std::size_t{1}}) {
        MemoriaNomi memoria(capienza);
        // The second round finds the memory already filled by the first, so remembered values get
        // used as well as fresh ones.
        for (int giro = 0; giro < 2; ++giro) {
            for (const auto& r : ricerche) {
                const auto attesa = abbina_fixture(r.match, r.commence, giorno, r.soglia);
                const auto data = abbina_fixture(r.match, r.commence, giorno, memoria, r.soglia);
                // Stops the test on a mismatch, since the lines below dereference data after
                // checking attesa alone.
                ASSERT_EQ(attesa.has_value(), data.has_value()) << r.match << " " << r.commence;
                if (attesa) {
                    EXPECT_EQ(data->in_json(), attesa->in_json()) << r.match << " " << r.commence;
                    EXPECT_EQ(data->confidenza, attesa->confidenza);
                }
            }
        }
        // The size may pass the capacity by an amount tied to the rows of one day, not to the
        // number of searches: with capacity 1 and six rows the limit is 1 + 12 + 6 = 19, after
        // eighteen searches.
        EXPECT_LE(memoria.dimensione(), capienza + 2 * giorno.size() + giorno.size());
    }
}
