/*
 * A label that shortens its text only while painting, so the width at that moment decides what is
 * shown and the stored text is untouched.
 */
#include "base/ui/etichetta_troncata.h"

#include <QPainter>
#include <QStyle>

namespace quillmere::base {

EtichettaTroncata::EtichettaTroncata(QWidget* genitore)
    : QLabel(genitore) {
    setWordWrap(false);
}

QString EtichettaTroncata::testo_mostrato() const {
    // Same width as the painting area in paintEvent: a contents width of 100 with margin 4 leaves
    // 92. The floor of 0 covers a label narrower than its margins.
    const int spazio = std::max(0, contentsRect().width() - 2 * margin());
    return fontMetrics().elidedText(text(), Qt::ElideRight, spazio);
}

QSize EtichettaTroncata::minimumSizeHint() const {
    const QMargins m = contentsMargins();
    const int larghezza = fontMetrics().horizontalAdvance(QStringLiteral("…")) + m.left() +
                          m.right() + 2 * margin() + 2 * frameWidth();
    return {larghezza, QLabel::minimumSizeHint().height()};
}

void EtichettaTroncata::paintEvent(QPaintEvent* /*evento*/) {
    // A styled background and border are painted before this, as for any label.
    QPainter pittore(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&pittore, area, static_cast<int>(alignment()), palette(), isEnabled(),
                          testo_mostrato(), foregroundRole());
}

} // namespace quillmere::base
