#include "board/ui/delegato_evidenza.h"

#include "board/ui/colonne.h"

#include <QBrush>
#include <QPainter>

namespace quillmere::board {

void DelegatoEvidenza::paint(QPainter* pittore, const QStyleOptionViewItem& opzione,
                             const QModelIndex& indice) const {
    // The row's own background (at risk of removal) first, the highlight over it.
    if (const QVariant sfondo = indice.data(Qt::BackgroundRole); sfondo.canConvert<QBrush>()) {
        const QBrush pennello = sfondo.value<QBrush>();
        if (pennello.style() != Qt::NoBrush) {
            pittore->fillRect(opzione.rect, pennello);
        }
    }
    if (const QVariant colore = indice.data(_RUOLO_EVIDENZA); colore.isValid()) {
        pittore->fillRect(opzione.rect, colore.value<QColor>());
    }
    QStyledItemDelegate::paint(pittore, opzione, indice);
}

} // namespace quillmere::board
