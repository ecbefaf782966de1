#pragma once

#include <QObject>

class QTreeView;

namespace quillmere::board {

// Widths of the board's columns. Every column but the event fits its heading and its usual
// content and keeps that width, so a sort click, a new row or a longer text never moves the
// header under the pointer; the event column takes the rest. The user may still drag them.
class LarghezzeColonne final : public QObject {
    Q_OBJECT
public:
    // Owned by the tree; widths follow its font and style.
    explicit LarghezzeColonne(QTreeView* albero);

    void applica();

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    QTreeView* albero_;
    // Kept apart: while the tree is being destroyed its viewport still sends events, and the
    // tree can no longer be asked for it.
    QObject* viewport_;
};

} // namespace quillmere::board
