#include "board/ui/delegato_evidenza.h"

#include "board/ui/colonne.h"

#include <QPainter>

namespace quillmere::board {

void DelegatoEvidenza::paint(QPainter* pittore, const QStyleOptionViewItem& opzione,
                             const QModelIndex& indice) const {
    if (const QVariant colore = indice.data(_RUOLO_EVIDENZA); colore.isValid()) {
        pittore->fillRect(opzione.rect, colore.value<QColor>());
    }
    QStyledItemDelegate::paint(pittore, opzione, indice);
}

} // namespace quillmere::board
