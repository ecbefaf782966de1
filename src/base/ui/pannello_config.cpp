/*
 * Builds the shared frame and heading of configuration panels, with object names a style sheet can
 * select.
 */
#include "base/ui/pannello_config.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace quillmere::base {

QVBoxLayout* prepara_pannello_config(QWidget* pannello) {
    pannello->setObjectName(QStringLiteral("labConfigPanel"));
    pannello->setAttribute(Qt::WA_StyledBackground, true);
    pannello->setMinimumWidth(220);
    // Installs itself on the panel, which then owns it; the panel must not have a layout yet.
    auto* layout = new QVBoxLayout(pannello);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    return layout;
}

QLabel* titolo_pannello_config(const QString& testo) {
    // Has no parent, so the caller owns it until a widget or its layout takes it.
    auto* titolo = new QLabel(testo);
    titolo->setObjectName(QStringLiteral("labConfigTitolo"));
    QFont f = titolo->font();
    f.setPointSize(14);
    f.setBold(true);
    titolo->setFont(f);
    return titolo;
}

} // namespace quillmere::base
