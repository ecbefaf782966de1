#pragma once

#include "base/colori_tema.h"

#include <map>
#include <string>

#include <QColor>

namespace quillmere::board {

// The colours the board gives to single cells, for one theme.
struct ColoriRighe {
    QColor quota_salita;
    QColor quota_scesa;
    QColor link;
    QColor testo_muted;
    QColor testo_default;
    QColor a_rischio_rimozione;
    QColor quota_tolta;
    std::map<std::string, QColor> rischio; // "Basso", "Medio", "Alto"
};

// The board's cell colours from a theme's colour table.
ColoriRighe colori_righe(const base::ColoriTema& colori);
// "notte" is dark, anything else light.
ColoriRighe colori_righe_tema(const std::string& tema);

} // namespace quillmere::board
