#pragma once

#include "board/dettaglio/ui/pannello_dettaglio.h"
#include "board/riga_tabellone.h"

#include <optional>

namespace quillmere::board {

// What the detail panel shows for a row that has a stake result: the plan of play, the legs
// dropped while the row is at risk, the advice, the price changes and the manual odds. The
// outcomes still to cover belong to the coverage and are left for the caller.
// With `adesso`, each leg carries the age of its price.
DatiDettaglio dati_dettaglio_riga(const RigaTabellone& riga, const json& config,
                                  std::optional<double> adesso = std::nullopt);

} // namespace quillmere::board
