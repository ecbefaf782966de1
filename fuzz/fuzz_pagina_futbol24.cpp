// The Futbol24 team page reader over any text.
#include "cartella_fuzz.h"
#include "settlement/pagina_futbol24.h"

#include <QDate>

using namespace quillmere::settlement;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    const auto pagina = quillmere::fuzz::come_testo(dati, n);
    // The date is fixed so that an input gives the same result on any day. Goals must lie within 0
    // to 99, both names must be present and kickoff must stay unset.
    for (const auto& r : _parse_futbol24_team_html(pagina, QDate(2026, 12, 20))) {
        if (r.home_goals < 0 || r.home_goals > 99 || r.away_goals < 0 || r.away_goals > 99 ||
            r.home.empty() || r.away.empty() || r.fonte != "futbol24" || r.kickoff) {
            __builtin_trap();
        }
    }
    return 0;
}
