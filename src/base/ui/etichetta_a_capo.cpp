/*
 * A word-wrapping label that derives both its size hints from font measurements: the preferred
 * width fits the whole text, the minimum width only its widest word.
 */
#include "base/ui/etichetta_a_capo.h"

#include <algorithm>

#include <QFontMetrics>

namespace quillmere::base {

namespace {

int bordi(const QLabel& l) {
    const QMargins m = l.contentsMargins();
    return m.left() + m.right() + 2 * l.margin() + 2 * l.frameWidth() + 2;
}

} // namespace

EtichettaACapo::EtichettaACapo(const QString& testo, QWidget* genitore)
    : QLabel(testo, genitore) {
    setWordWrap(true);
}

QSize EtichettaACapo::sizeHint() const {
    const int larghezza = fontMetrics().horizontalAdvance(text()) + bordi(*this);
    return {larghezza, heightForWidth(larghezza)};
}

QSize EtichettaACapo::minimumSizeHint() const {
    int parola = 0;
    for (const QString& p : text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        parola = std::max(parola, fontMetrics().horizontalAdvance(p));
    }
    const int larghezza = parola + bordi(*this);
    // The height is worked out for this narrow width; an empty text leaves only the borders as
    // width.
    return {larghezza, heightForWidth(larghezza)};
}

} // namespace quillmere::base
