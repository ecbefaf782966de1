#pragma once

#include "portfolio/documento.h"

namespace quillmere::portfolio {

// Key of a leg: the commission in percent of the net winnings it was placed with. Absent on
// legs placed without one (and on every older file): they pay stake x odds.
inline constexpr const char* CHIAVE_COMMISSIONE_GAMBA = "commissione";

// The commission a leg was placed with, in percent (0 when absent or not valid).
double commissione_gamba(const Documento& gamba);

// What a won leg pays back, net of its commission, rounded to cents: settlement credits it,
// its undo and the removal of a won leg take it back, P&L and statistics count it. 0 when the
// leg's odds (`quota_giocata`) are below 1.01: such a win credits nothing.
double ritorno_gamba_vinta(const Documento& gamba);

} // namespace quillmere::portfolio
