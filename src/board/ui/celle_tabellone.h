#pragma once

#include "base/bookmaker/icone_bookmaker.h"
#include "board/riga_tabellone.h"
#include "board/ui/colori_righe.h"

#include <cstddef>
#include <optional>

#include <QColor>
#include <QIcon>
#include <QString>
#include <QVariant>

namespace quillmere::board {

// A new row's highlight starts at this opacity and fades over the setting's seconds.
inline constexpr double ALFA_EVIDENZA = 70.0;

// What one board cell shows.
struct Cella {
    QString testo;
    QString tooltip;
    QColor colore;
    bool grassetto = false;
    std::optional<QIcon> icona;
    QColor sfondo; // invalid: none
};

// Which line of a board row: the surebet row, one of its legs, or an alternative of a leg.
struct PosizioneRiga {
    enum class Livello { surebet, gamba, alternativa };
    Livello livello = Livello::surebet;
    std::size_t gamba = 0;
    std::size_t alternativa = 0;
};

// What every cell reads besides its row.
struct ContestoCelle {
    const ColoriRighe& colori;
    const MappaSaldi& saldi;
    IconeBookmaker& icone;
    const json& config;
    int decimali = 0;
    double adesso = 0.0;
    // Tooltips are worked out only for a reader that asks for them.
    bool con_tooltip = true;
};

// The text, colour, tooltip, icon and background of column `colonna` of that line of the row.
Cella cella_tabellone(const RigaTabellone& riga, const PosizioneRiga& posizione, int colonna,
                      const ContestoCelle& contesto);

// The board's own data roles (`_RUOLO_…`) of that line of the row; invalid when it has none.
QVariant ruolo_tabellone(const RigaTabellone& riga, const PosizioneRiga& posizione, int colonna,
                         int ruolo, const ContestoCelle& contesto);

// The raw value a surebet row sorts by in that column; invalid when it has none.
QVariant valore_ordinamento(const RigaTabellone& riga, int colonna);

// The highlight of a row that appeared live in the last seconds; invalid once it faded.
QColor evidenza_riga(const RigaTabellone& riga, const ContestoCelle& contesto);

} // namespace quillmere::board
