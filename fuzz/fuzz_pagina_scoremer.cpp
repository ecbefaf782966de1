// The Scoremer score row reader over any text.
#include "cartella_fuzz.h"
#include "settlement/fonte_scoremer.h"

using namespace quillmere::settlement;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    const auto pagina = quillmere::fuzz::come_testo(dati, n);
    // Whatever the text, a returned row must have goals from 0 to 99, two non-empty names, the
    // source "scoremer" and no kickoff; a breach traps, which the fuzzer records as a crash.
    for (const auto& r : _parse_scoremer_score_rows(pagina)) {
        if (r.home_goals < 0 || r.home_goals > 99 || r.away_goals < 0 || r.away_goals > 99 ||
            r.home.empty() || r.away.empty() || r.fonte != "scoremer" || r.kickoff) {
            __builtin_trap();
        }
    }
    return 0;
}
