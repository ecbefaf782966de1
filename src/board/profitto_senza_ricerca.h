#pragma once

#include "stakes/stake_calc.h"

#include <optional>

namespace quillmere::board {

// Whether the real profit of the best stakes passes the minimum (`passa_soglia_profitto`), told
// from the plain split alone when it can be: the search for better stakes only ever raises the
// plain split's profit, and no split beats the surebet's own margin. Nothing when only the
// search can tell.
std::optional<bool> profitto_noto_senza_ricerca(const stakes::RisultatoStake& divisione_semplice,
                                                stakes::QuoteGambe quote, double soglia);

} // namespace quillmere::board
