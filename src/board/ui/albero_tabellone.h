#pragma once

#include <QTreeView>

namespace quillmere::board {

// The board's tree. A row that leaves it (removed, or hidden by a filter or by hand) never hands
// the current row and the selection to a neighbour: the detail panel would follow a surebet the
// user never chose. It tells when the pointer enters and leaves it, so that rows do not move
// under the pointer.
class AlberoTabellone final : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;

    // Lays the rows out now instead of at the next paint (to keep a row where it is).
    void disponi_ora() { executeDelayedItemsLayout(); }

Q_SIGNALS:
    void puntatore_sopra(bool sopra);

protected:
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void enterEvent(QEnterEvent* evento) override;
    void leaveEvent(QEvent* evento) override;
};

} // namespace quillmere::board
