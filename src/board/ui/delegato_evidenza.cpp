#include "board/ui/delegato_evidenza.h"

#include "board/ui/colonne.h"

#include <QApplication>
#include <QBrush>
#include <QPainter>
#include <QStyle>

namespace quillmere::board {

namespace {

QBrush pennello_di(const QVariant& v) {
    return v.canConvert<QBrush>() ? v.value<QBrush>() : QBrush();
}

// A cell with nothing to show in a row that is neither selected, focused nor under the mouse:
// the style (the application's style sheet gives items neither a border nor a background of
// their own) would lay its nothing out three times and draw nothing. Told from the roles alone,
// before the option is built for the style.
bool senza_nulla_da_disegnare(const QStyleOptionViewItem& o, const QModelIndex& indice,
                              const QBrush& sfondo) {
    constexpr QStyle::State stati_disegnati =
        QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus;
    if ((o.state & stati_disegnati) || sfondo.style() != Qt::NoBrush) {
        return false;
    }
    const QVariant testo = indice.data(Qt::DisplayRole);
    const bool senza_testo = !testo.isValid() || testo.isNull() ||
                             (testo.typeId() == QMetaType::QString && testo.toString().isEmpty());
    return senza_testo && !indice.data(Qt::DecorationRole).isValid() &&
           !indice.data(Qt::CheckStateRole).isValid();
}

} // namespace

void DelegatoEvidenza::initStyleOption(QStyleOptionViewItem* opzione,
                                       const QModelIndex& indice) const {
    QStyledItemDelegate::initStyleOption(opzione, indice);
    if (const QBrush testo = pennello_di(indice.data(Qt::ForegroundRole));
        testo.style() != Qt::NoBrush) {
        opzione->palette.setBrush(QPalette::HighlightedText, testo);
    }
}

void DelegatoEvidenza::paint(QPainter* pittore, const QStyleOptionViewItem& opzione,
                             const QModelIndex& indice) const {
    // The row's own background (at risk of removal) first, the highlight over it.
    const QBrush sfondo = pennello_di(indice.data(Qt::BackgroundRole));
    if (sfondo.style() != Qt::NoBrush) {
        pittore->fillRect(opzione.rect, sfondo);
    }
    if (const QVariant colore = indice.data(RUOLO_EVIDENZA); colore.isValid()) {
        pittore->fillRect(opzione.rect, colore.value<QColor>());
    }
    if (senza_nulla_da_disegnare(opzione, indice, sfondo)) {
        return;
    }
    QStyledItemDelegate::paint(pittore, opzione, indice);
}

} // namespace quillmere::board
