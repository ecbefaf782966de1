#pragma once

#include "board/ui/colori_righe.h"
#include "board/ui/record_riga.h"

namespace quillmere::board {

// The price ages of one row from its confirmation memory: each leg and alternative sub-row in
// the "Trovata" column (muted, in the warning colour from `soglia_secondi` on), the oldest
// leg's age as the surebet row's tooltip there. Returns true when a text or colour changed;
// the caller tells the view.
bool disegna_eta_quote(RecordRiga& record, double adesso, double soglia_secondi,
                       const ColoriRighe& colori);

// "Quota più vecchia: 3min (Bet)", or empty without a confirmed leg.
QString tooltip_eta_piu_vecchia(const RecordRiga& record, double adesso);

} // namespace quillmere::board
