#include "app/ui/aspetto_avvio.h"

#include "app/ui/stile_app.h"
#include "base/colori_tema.h"
#include "base/logo_app.h"

#include <QApplication>

namespace quillmere::app {

QIcon _icona_app() {
    const auto percorso = base::percorso_logo_app();
    return percorso ? QIcon(*percorso) : QIcon();
}

void applica_tema_avvio(QApplication* app, const QString& tema) {
    base::_imposta_colori_tema(tema);
    _applica_palette(app, tema);
    if (app != nullptr) {
        app->setStyleSheet(stile_app(tema));
    }
}

} // namespace quillmere::app
