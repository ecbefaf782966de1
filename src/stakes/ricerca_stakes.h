#pragma once

#include "stakes/stake_calc.h"

#include <span>

namespace quillmere::stakes {

// The best split of the search, as the scan of every candidate in order would keep it: higher
// ROI, then higher minimum return, then total nearer the target, the earlier on a full tie.
// Candidates that provably cannot change what that scan keeps are never built.
// `quote` are all above 0, `centri` the proportional stakes, `totali` the admissible totals in
// steps. Writes the stakes of the best split and returns true; false when there is no candidate.
bool _cerca_ripartizione(std::span<const double> quote, std::span<const double> centri,
                         double target, IntervalloPassi totali, double finestra, double step,
                         std::span<double> stakes_migliori);

} // namespace quillmere::stakes
