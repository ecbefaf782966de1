#pragma once

#include "board/riga_tabellone.h"

#include <string>
#include <string_view>

namespace quillmere::board {

// What the board's search field reads of a row, folded once when the row is decoded: the
// event, its sport and league, and every bookmaker of its legs and alternatives by key and by
// name. Fields are kept apart by a line break, which the field cannot hold, so that typed text
// never matches across two of them.
std::string pagliaio_ricerca(const RigaTabellone& riga);

// True when the row holds `ago`, already folded with `piega_per_ricerca`; an empty text holds
// every row.
bool corrisponde_ricerca(const RigaTabellone& riga, std::string_view ago);

} // namespace quillmere::board
