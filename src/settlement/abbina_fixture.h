#pragma once

#include "settlement/fixture.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QDateTime>

namespace quillmere::settlement {

class MemoriaNomi;

inline constexpr double SOGLIA_MATCH_DEFAULT = 0.78;

// Sport ids (Diretta numbering) to ask for a session's sport text; the fallback list when
// the sport is not recognised.
std::vector<int> sport_ids_da_sessione(std::string_view sport);

// The league after the first " - " of a sport text ("Calcio - Northern League"), or "".
std::string estrai_campionato_da_sport(std::string_view sport);

// Days to ask for a commence time: that instant, a day later and a day earlier; the current
// local time alone when the commence time is missing or unreadable.
std::vector<QDateTime> giorni_da_chiedere(std::string_view commence_time);

// Best row for a match text by team-name similarity in either orientation, with rows more
// than 36 hours from the commence time left out and a bonus within 3 hours; nothing when
// the match does not split or no row reaches the threshold. An empty commence time means
// there is none.
std::optional<AbbinamentoFixture> abbina_fixture(std::string_view match,
                                                 std::string_view commence_time,
                                                 const std::vector<RigaFixture>& righe,
                                                 double soglia = SOGLIA_MATCH_DEFAULT);

// Same answer, with the rows' names and kickoff times prepared once in `memoria` for every
// search of a run that shares it.
std::optional<AbbinamentoFixture> abbina_fixture(std::string_view match,
                                                 std::string_view commence_time,
                                                 const std::vector<RigaFixture>& righe,
                                                 MemoriaNomi& memoria,
                                                 double soglia = SOGLIA_MATCH_DEFAULT);

} // namespace quillmere::settlement
