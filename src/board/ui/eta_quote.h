#pragma once

#include "board/riga_tabellone.h"

#include <QString>

namespace quillmere::board {

// "Quota più vecchia: 3min (Bet)", or empty without a confirmed leg.
QString tooltip_eta_piu_vecchia(const RigaTabellone& riga, double adesso);

} // namespace quillmere::board
