#pragma once

#include <QStyledItemDelegate>

namespace quillmere::portfolio {

// Roles of the register cells the delegates draw.
enum RuoloRegistro : int {
    RUOLO_BADGE_SFONDO = Qt::UserRole + 1, // the badge's background colour
    RUOLO_BADGE_COLORE,                    // the badge's text colour
    RUOLO_HTML_GAMBE,                      // the legs cell's rich text
};

// The result badge drawn in the cell: a rounded pill with the text centred, as the badge widget
// looks, without one widget per row.
class DelegatoBadge final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The legs cell's rich text drawn with margins 8, 10, 8, 10, vertically centred, wrapped.
class DelegatoGambe final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace quillmere::portfolio
