#pragma once

#include <QTreeView>

namespace quillmere::board {

// The board's tree. A row that leaves it (removed, or hidden by a filter or by hand) never hands
// the current row and the selection to a neighbour: the detail panel would follow a surebet the
// user never chose.
class AlberoTabellone final : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;

protected:
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
};

} // namespace quillmere::board
