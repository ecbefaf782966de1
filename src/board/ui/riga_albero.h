#pragma once

#include <array>
#include <utility>
#include <vector>

#include <QColor>
#include <QString>
#include <QTreeWidgetItem>
#include <QVariant>

namespace quillmere::board {

// The item of every board row. Sub-rows keep their building order whatever the sort;
// surebet rows compare raw sort values, never the displayed text.
class _RigaAlbero final : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& altro) const override;

    // What the row refresh last wrote into each cell: a refresh compares against this
    // instead of reading the item back, which is what makes refreshing every row cheap.
    struct CellaScritta {
        bool valida = false;
        QString testo;
        QString tooltip;
        QColor colore;
        bool grassetto = false;
        qint64 icona = 0;
        QColor sfondo;
    };
    std::array<CellaScritta, 10> celle_scritte;
    std::vector<std::pair<int, QVariant>> dati_scritti; // (column << 16 | role, value)
};

} // namespace quillmere::board
