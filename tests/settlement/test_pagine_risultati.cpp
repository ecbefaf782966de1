// The two page readers over small hand-written pages.
#include "settlement/fonte_scoremer.h"
#include "settlement/pagina_futbol24.h"

#include <gtest/gtest.h>
#include <string>

#include <QDate>

namespace {

using namespace quillmere::settlement;

// The score is fixed at 1 : 2 with blanks around the colon, so the names are the one thing that
// varies between cases.
std::string scoremer(const std::string& casa, const std::string& ospiti) {
    return "<tr><td><a href=\"/x\">" + casa + "</a></td><td class=\"s\"><b>1 : 2</b></td><td>" +
           "<a href=\"/y\">" + ospiti + "</a></td></tr>\n";
}

// Same 1-2 result in the other page's shape, with the home name first and the away name after the
// id object.
std::string futbol24(const std::string& casa, const std::string& ospiti) {
    return "[\"" + casa + "\",{\"id\":\"1\"},\"" + ospiti + "\",\"1-2\",\"l\",\"1\",\"2\"],\n";
}

// Each pair of names goes through both readers, which must agree. A name of blanks, or of blanks
// and a control character, drops the whole row, whichever side it is on.
TEST(PagineRisultati, UnNomeFattoSoloDiSpaziNonERiga) {
    const struct {
        const char* nome;
        std::string casa;
        std::string ospiti;
        bool riga;
    } casi[] = {
        {"nomi", "Ilves", "KuPS", true},
        {"casa di spazi", "  ", "KuPS", false},
        {"ospiti di spazi e controlli", "Ilves", " \x1d ", false},
    };
    for (const auto& c : casi) {
        const auto s = _parse_scoremer_score_rows(scoremer(c.casa, c.ospiti));
        const auto f = _parse_futbol24_team_html(futbol24(c.casa, c.ospiti), QDate(2026, 12, 20));
        ASSERT_EQ(s.size(), c.riga ? 1u : 0u) << c.nome;
        ASSERT_EQ(f.size(), c.riga ? 1u : 0u) << c.nome;
        if (c.riga) {
            // The goals differ, so a reader that swaps the sides fails here.
            EXPECT_EQ(s[0].home, "Ilves");
            EXPECT_EQ(s[0].away_goals, 2);
            EXPECT_EQ(f[0].away, "KuPS");
            EXPECT_EQ(f[0].home_goals, 1);
        }
    }
}

} // namespace
