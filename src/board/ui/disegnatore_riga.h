#pragma once

#include "board/bookmaker_icons.h"
#include "board/ui/colori_righe.h"
#include "board/ui/record_riga.h"

#include <functional>
#include <string>

namespace quillmere::board {

// Draws one board row from its record: stakes for the budget, the surebet row's cells,
// one sub-row per leg and per alternative, at-risk marks, price arrows and advice.
// Sub-rows are updated in place when the row keeps its shape, rebuilt otherwise.
class DisegnatoreRiga final {
public:
    using FonteSaldi = std::function<const MappaSaldi&()>;

    DisegnatoreRiga(const json& config, FonteSaldi saldi, IconeBookmaker& icone);

    void imposta_colori(const ColoriRighe& colori) { colori_ = colori; }
    const ColoriRighe& colori() const { return colori_; }

    // Refreshes the row; returns true when it stays visible.
    bool disegna(RecordRiga& record, const std::string& chiave, bool a_rischio,
                 bool nascosta_a_mano, double adesso);

private:
    const json& config_;
    FonteSaldi saldi_;
    IconeBookmaker& icone_;
    ColoriRighe colori_;
};

} // namespace quillmere::board
