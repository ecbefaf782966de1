#pragma once

#include <QStyledItemDelegate>

namespace quillmere::board {

// Paints a row's own background and the highlight of a new row under the cell. The
// application's style sheet styles the board's items, and a styled item ignores the model's
// background role.
class DelegatoEvidenza final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* pittore, const QStyleOptionViewItem& opzione,
               const QModelIndex& indice) const override;

protected:
    // A selected cell keeps the colour the program gave its text (a red "saldo insufficiente"
    // stays red): the style would paint every selected text in the palette's highlighted text.
    void initStyleOption(QStyleOptionViewItem* opzione, const QModelIndex& indice) const override;
};

} // namespace quillmere::board
