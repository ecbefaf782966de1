#pragma once

#include "base/bookmaker/icone_bookmaker.h"

#include <string>

#include <QString>

class QTreeWidgetItem;
class QTableWidgetItem;

namespace quillmere {

// Texts of a bookmaker cell: what shows with a logo, what shows without one, the tooltip.
struct TestiCellaBook {
    QString visibile;
    QString ripiego;
    QString tooltip;
};
TestiCellaBook testi_cella_book(const std::string& chiave, const QString& prefisso_testo,
                                const QString& tooltip_extra);

// Logo, label and tooltip on a board cell; the raw key as text when there is no logo.
// Returns true when an icon was applied.
bool applica_cella_bookmaker(QTreeWidgetItem* item, int col, const std::string& chiave,
                             const QString& prefisso_testo = {}, const QString& tooltip_extra = {},
                             IconeBookmaker& icone = icone_programma());

// The same for a table cell (no extra tooltip; the tooltip is left alone without a logo).
bool applica_item_tabella_book(QTableWidgetItem* item, const std::string& chiave,
                               const QString& prefisso_testo = {},
                               IconeBookmaker& icone = icone_programma());

} // namespace quillmere
