#pragma once

#include "board/bookmaker_icons.h"
#include "board/ui/colori_righe.h"
#include "board/ui/record_riga.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include <QIcon>
#include <QString>

namespace quillmere::board {

// Draws one board row from its record: stakes for the budget, the surebet row's cells,
// one sub-row per leg and per alternative, at-risk marks, price arrows and advice.
// Sub-rows are updated in place when the row keeps its shape, rebuilt otherwise.
class DisegnatoreRiga final {
public:
    struct CellaBookBase {
        QString testo;
        QString tooltip;
        std::optional<QIcon> icona;
    };

    using FonteSaldi = std::function<const MappaSaldi&()>;

    DisegnatoreRiga(const json& config, FonteSaldi saldi, IconeBookmaker& icone);

    void imposta_colori(const ColoriRighe& colori) {
        colori_ = colori;
        invalida();
    }
    // Every row draws all its cells at its next refresh (colours or price memory changed).
    void invalida() {
        ++generazione_;
        celle_book_.clear();
    }
    const ColoriRighe& colori() const { return colori_; }

    // Refreshes the row; returns true when it stays visible.
    bool disegna(RecordRiga& record, const std::string& chiave, bool a_rischio,
                 bool nascosta_a_mano, double adesso);

private:
    // The cells of the sub-rows that the stakes cannot change, and what they were drawn from.
    void disegna_sottorighe(RecordRiga& record, bool a_rischio, const RisultatoRiga& risultato);

    const json& config_;
    FonteSaldi saldi_;
    IconeBookmaker& icone_;
    ColoriRighe colori_;
    std::uint64_t generazione_ = 1;
    // Bookmaker cells as a fresh cell shows them, by prefix and key.
    std::map<std::pair<QString, std::string>, CellaBookBase> celle_book_;
};

} // namespace quillmere::board
