#pragma once

#include <QTreeWidgetItem>

namespace quillmere::board {

// The item of every board row. Sub-rows keep their building order whatever the sort;
// surebet rows compare raw sort values, never the displayed text.
class _RigaAlbero final : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& altro) const override;
};

} // namespace quillmere::board
