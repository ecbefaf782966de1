#include "portfolio/ui/segui_tema.h"

#include <QEvent>
#include <QMetaObject>
#include <QObject>

namespace quillmere::portfolio {

SeguiTema::SeguiTema(QObject& pannello, std::function<bool()> tema_cambiato,
                     std::function<void()> ridisegna)
    : pannello_(pannello)
    , tema_cambiato_(std::move(tema_cambiato))
    , ridisegna_(std::move(ridisegna)) {}

void SeguiTema::evento(const QEvent& evento) {
    if (evento.type() != QEvent::StyleChange || in_arrivo_) {
        return;
    }
    in_arrivo_ = true;
    QMetaObject::invokeMethod(
        &pannello_,
        [this] {
            in_arrivo_ = false;
            if (tema_cambiato_()) {
                ridisegna_();
            }
        },
        Qt::QueuedConnection);
}

} // namespace quillmere::portfolio
