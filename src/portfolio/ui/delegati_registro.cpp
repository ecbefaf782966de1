/*
 * Draws two kinds of table cell by hand, so that no widget is needed per row. Both paint methods
 * work alike: the style first draws the empty cell with its background and selection, then the
 * content from the model's roles goes on top, with the painter's state saved and restored around
 * it.
 */
#include "portfolio/ui/delegati_registro.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

namespace quillmere::portfolio {

namespace {

// Shared by paint() and sizeHint(), so the measured text is as wide as the drawn one.
QFont font_badge(const QStyleOptionViewItem& option) {
    QFont f = option.font;
    f.setPixelSize(11);
    f.setWeight(QFont::DemiBold);
    return f;
}

// Background, alternating colour and selection of a cell whose content is drawn apart.
void disegna_sfondo(QPainter* painter, QStyleOptionViewItem o) {
    // `o` is a copy, so clearing it leaves the caller's option alone. The base paint() would fill
    // the text in again from the index, hence the direct call to the style.
    o.text.clear();
    o.icon = QIcon();
    const QWidget* w = o.widget;
    QStyle* stile = w ? w->style() : QApplication::style();
    stile->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);
}

} // namespace

void DelegatoBadge::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    disegna_sfondo(painter, o);
    const QString testo = index.data(Qt::DisplayRole).toString();
    if (testo.isEmpty()) {
        return;
    }
    const QFont f = font_badge(option);
    const QFontMetrics fm(f);
    // Margins 4 around, padding 3 x 10 inside, radius 9.
    const QRect area = option.rect.adjusted(4, 4, -4, -4);
    // Must agree with sizeHint(), which adds the 8 of margins: a text 40 x 14 asks for 68 x 28,
    // leaves an area of 60 x 20 and fills it. In a smaller cell the pill shrinks to the area.
    const int larghezza = std::min(area.width(), fm.horizontalAdvance(testo) + 20);
    const int altezza = std::min(area.height(), fm.height() + 6);
    QRect pillola(0, 0, larghezza, altezza);
    pillola.moveCenter(area.center());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(index.data(RUOLO_BADGE_SFONDO).value<QColor>());
    painter->drawRoundedRect(pillola, 9, 9);
    painter->setPen(index.data(RUOLO_BADGE_COLORE).value<QColor>());
    painter->setFont(f);
    painter->drawText(pillola, Qt::AlignCenter, testo);
    painter->restore();
}

QSize DelegatoBadge::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QFontMetrics fm(font_badge(option));
    return {fm.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 28, fm.height() + 14};
}

void DelegatoGambe::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    disegna_sfondo(painter, o);
    QTextDocument documento;
    documento.setDefaultFont(option.font);
    documento.setDocumentMargin(0);
    documento.setHtml(index.data(RUOLO_HTML_GAMBE).toString());
    const QRect area = option.rect.adjusted(8, 10, -8, -10);
    // The width comes first, since the height read next depends on where the lines wrap.
    documento.setTextWidth(area.width());
    const qreal alto = documento.size().height();
    // Text of height 30 in an area of 60 starts 15 down; text of height 80 would give -10, so it
    // starts at the top and the clip cuts its end.
    const qreal y = area.top() + std::max<qreal>(0.0, (area.height() - alto) / 2.0);
    painter->save();
    painter->translate(area.left(), y);
    painter->setClipRect(QRectF(0, 0, area.width(), area.height()));
    QAbstractTextDocumentLayout::PaintContext contesto;
    contesto.palette = option.palette;
    documento.documentLayout()->draw(painter, contesto);
    painter->restore();
}

} // namespace quillmere::portfolio
