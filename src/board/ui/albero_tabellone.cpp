#include "board/ui/albero_tabellone.h"

#include <QEnterEvent>
#include <QItemSelectionModel>

namespace quillmere::board {

namespace {

// Whether `indice` lies in rows start..end of `genitore`, or under one of them.
bool dentro(QModelIndex indice, const QModelIndex& genitore, int start, int end) {
    while (indice.isValid()) {
        if (indice.parent() == genitore && indice.row() >= start && indice.row() <= end) {
            return true;
        }
        indice = indice.parent();
    }
    return false;
}

} // namespace

void AlberoTabellone::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    QItemSelectionModel* scelta = selectionModel();
    if (scelta != nullptr && dentro(scelta->currentIndex(), parent, start, end)) {
        scelta->clearSelection();
        scelta->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
}

void AlberoTabellone::enterEvent(QEnterEvent* evento) {
    QTreeView::enterEvent(evento);
    Q_EMIT puntatore_sopra(true);
}

void AlberoTabellone::leaveEvent(QEvent* evento) {
    QTreeView::leaveEvent(evento);
    Q_EMIT puntatore_sopra(false);
}

} // namespace quillmere::board
