#pragma once

#include <optional>

namespace quillmere::board {

// An event counts as played this long after its start.
inline constexpr double DURATA_EVENTO_S = 2.0 * 3600.0;

// The profit percentage over a year at the pace of this surebet: the profit over the days until
// the event has been played, never fewer than one (a surebet settling in an hour does not earn
// a thousand times its profit). Nothing without a start: the sort then falls back to first seen.
std::optional<double> rendimento_annuo_pct(double profitto_pct, std::optional<double> inizio_epoca,
                                           double adesso);

} // namespace quillmere::board
