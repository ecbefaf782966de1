#include "board/ui/albero_tabellone.h"

#include <algorithm>

#include <QAccessible>
#include <QEnterEvent>
#include <QItemSelectionModel>
#include <QRegion>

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

// One frame at 60 per second.
constexpr int FOTOGRAMMA_MS = 16;
// Past so many changed ranges in a frame the whole list is painted again.
constexpr std::size_t CAMBIATE_MASSIME = 64;

// Whether `linea` is one of the rows `prima`..`ultima` of the same parent.
bool tra(const QModelIndex& linea, const QModelIndex& prima, const QModelIndex& ultima) {
    return linea.row() >= prima.row() && linea.row() <= ultima.row() &&
           linea.parent() == prima.parent();
}

} // namespace

AlberoTabellone::AlberoTabellone(QWidget* parent)
    : QTreeView(parent) {
    fotogramma_.setSingleShot(true);
    fotogramma_.setInterval(FOTOGRAMMA_MS);
    connect(&fotogramma_, &QTimer::timeout, this, &AlberoTabellone::al_fotogramma);
}

void AlberoTabellone::ridisegna_tutto() {
    tutto_ = true;
    cambiate_.clear();
    chiedi_fotogramma();
}

void AlberoTabellone::ridisegna_colonna(int colonna) {
    if (!isVisible() || isColumnHidden(colonna)) {
        return;
    }
    viewport()->update(
        QRect(columnViewportPosition(colonna), 0, columnWidth(colonna), viewport()->height()));
}

void AlberoTabellone::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                  const QList<int>& roles) {
    // The first line gives every line its height, and the tree looks for it among all of its
    // lines: that is left to the tree, as is anything spanning parents or heard by
    // accessibility.
    if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.parent() != bottomRight.parent() ||
        (!topLeft.parent().isValid() && topLeft.row() == 0) || QAccessible::isActive()) {
        QTreeView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // A hidden list is painted whole when it shows.
    if (!isVisible() || tutto_) {
        return;
    }
    if (cambiate_.size() >= CAMBIATE_MASSIME) {
        ridisegna_tutto();
        return;
    }
    cambiate_.push_back({topLeft, bottomRight});
    chiedi_fotogramma();
}

void AlberoTabellone::chiedi_fotogramma() {
    if (!fotogramma_.isActive()) {
        fotogramma_.start();
    }
}

void AlberoTabellone::al_fotogramma() {
    const std::vector<Cambiate> cambiate = std::move(cambiate_);
    cambiate_.clear();
    if (tutto_) {
        tutto_ = false;
        viewport()->update();
        return;
    }
    if (cambiate.empty() || !isVisible()) {
        return;
    }
    // The lines on screen from the top, each as high as the first (uniform row heights).
    QModelIndex linea = indexAt(QPoint(0, 0));
    if (!linea.isValid()) {
        return;
    }
    const QRect prima = visualRect(linea);
    const int passo = prima.height();
    if (!uniformRowHeights() || passo <= 0) {
        viewport()->update();
        return;
    }
    QRegion sporca;
    const int larghezza = viewport()->width();
    for (int y = prima.top(); y < viewport()->height() && linea.isValid(); y += passo) {
        linea = indexAt(QPoint(0, y + passo / 2));
        const bool cambiata =
            linea.isValid() &&
            std::any_of(cambiate.begin(), cambiate.end(), [&linea](const Cambiate& c) {
                return c.prima.isValid() && c.ultima.isValid() && tra(linea, c.prima, c.ultima);
            });
        if (cambiata) {
            sporca += QRect(0, y, larghezza, passo);
        }
    }
    if (!sporca.isEmpty()) {
        viewport()->update(sporca);
    }
}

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
