#include "board/ui/campo_ricerca.h"

#include "board/ui/tabellone_surebet.h"

#include <QLineEdit>

namespace quillmere::board {

QLineEdit* crea_campo_ricerca(TabelloneSurebet& tabellone, QWidget* genitore) {
    auto* campo = new QLineEdit(genitore);
    campo->setObjectName(QStringLiteral("campoRicercaTabellone"));
    campo->setPlaceholderText(QStringLiteral("Cerca evento, campionato o bookmaker"));
    campo->setClearButtonEnabled(true);
    campo->setMinimumWidth(260);
    QObject::connect(campo, &QLineEdit::textChanged, &tabellone,
                     &TabelloneSurebet::imposta_ricerca);
    return campo;
}

} // namespace quillmere::board
