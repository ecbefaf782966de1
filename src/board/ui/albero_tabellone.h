#pragma once

#include <vector>

#include <QPersistentModelIndex>
#include <QTimer>
#include <QTreeView>

namespace quillmere::board {

// The board's tree. A row that leaves it (removed, or hidden by a filter or by hand) never hands
// the current row and the selection to a neighbour: the detail panel would follow a surebet the
// user never chose. It tells when the pointer enters and leaves it, so that rows do not move
// under the pointer. Changed cells are painted again only where they are on screen, and at most
// once a frame.
class AlberoTabellone final : public QTreeView {
    Q_OBJECT
public:
    explicit AlberoTabellone(QWidget* parent = nullptr);

    // The whole list painted again at the next frame.
    void ridisegna_tutto();

    // The column's cells on screen painted again (nothing else is asked of the model).
    void ridisegna_colonna(int colonna);

    // Lays the rows out now instead of at the next paint (to keep a row where it is).
    void disponi_ora() { executeDelayedItemsLayout(); }

Q_SIGNALS:
    void puntatore_sopra(bool sopra);

protected:
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void enterEvent(QEnterEvent* evento) override;
    void leaveEvent(QEvent* evento) override;

private:
    struct Cambiate {
        QPersistentModelIndex prima;
        QPersistentModelIndex ultima;
    };
    void al_fotogramma();
    void chiedi_fotogramma();

    // What changed since the last frame; the lines on screen among it are painted then.
    std::vector<Cambiate> cambiate_;
    bool tutto_ = false;
    QTimer fotogramma_;
};

} // namespace quillmere::board
