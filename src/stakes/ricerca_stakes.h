#pragma once

#include "stakes/stake_calc.h"

#include <span>

namespace quillmere::stakes {

// The best split of the search, as the scan of every candidate in order would keep it: higher
// ROI, then higher minimum return, then total nearer the target, the earlier on a full tie.
// Candidates that provably cannot change what that scan keeps are never built.
// `quote` are all above 0, `centri` the proportional stakes, `totali` the admissible totals in
// steps. Writes the stakes of the best split and returns true; false when there is no candidate.
// Without `scorciatoie` the searches take their longer exact roads: two legs without the lower
// bound of the ROI change between neighbouring splits (as where that bound is too small to
// use), three legs or more scanning from the first candidate (as where no clear leader shows).
bool cerca_ripartizione(std::span<const double> quote, std::span<const double> centri,
                        double target, IntervalloPassi totali, double finestra, double step,
                        std::span<double> stakes_migliori, bool scorciatoie = true);

} // namespace quillmere::stakes
