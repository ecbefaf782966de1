#include "app/ui/misura_schermo.h"

#include <QScreen>
#include <QWidget>

namespace quillmere::app {

void mostra_entro_lo_schermo(QWidget& finestra) {
    const QScreen* schermo = finestra.screen();
    const QSize disponibile = schermo != nullptr ? schermo->availableSize() : QSize();
    if (disponibile.isValid() &&
        (finestra.width() > disponibile.width() || finestra.height() > disponibile.height())) {
        finestra.resize(finestra.size().boundedTo(disponibile));
        finestra.showMaximized();
        return;
    }
    finestra.show();
}

} // namespace quillmere::app
