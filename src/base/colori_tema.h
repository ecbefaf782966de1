#pragma once

#include <QColor>
#include <QMap>
#include <QString>

namespace quillmere::base {

// Colours that the board gives to single cells, for one theme.
struct ColoriTema {
    QString tema;                  // "notte" or "giorno"
    QColor quota_salita;           // odds up, profit, a positive coverage result
    QColor quota_scesa;            // odds down, errors and missing odds, a loss
    QColor link;                   // a leg's bookmaker cell that opens its page
    QColor testo_muted;            // alternative bookmakers under a leg
    QColor testo_default;          // normal cell text
    QColor a_rischio_rimozione;    // background of a row at risk of removal
    QColor quota_tolta;            // a leg no longer found ("Tolta")
    QMap<QString, QColor> rischio; // "Basso", "Medio", "Alto"

    // The colour of a risk level; `testo_default` for an unknown level.
    QColor colore_rischio(const QString& livello) const;
};

// The colours of a theme: "notte" is dark, anything else light.
ColoriTema colori_per_tema(const QString& tema);

// The one shared instance, "notte" until `_imposta_colori_tema` switches it.
// User-interface thread only.
const ColoriTema& colori_tema();

// Switches the shared board colours.
void _imposta_colori_tema(const QString& tema);

// The colours of the detail panel: role -> "#RRGGBB", plus the five button style-sheet
// fragments `btn_apri`, `btn_segna`, `btn_copertura`, `btn_copertura_emergenza` (each
// with the disabled rule appended) and `btn_disabilitato` (that rule alone).
QMap<QString, QString> _colori_dettaglio(const QString& tema);

} // namespace quillmere::base
