#include "app/finestra/scorciatoie_finestra.h"

#include "app/ui/header_bar.h"

#include <QDoubleSpinBox>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

namespace quillmere::app {

void installa_scorciatoie(QWidget& finestra, HeaderBar& header) {
    const char* const pagine[] = {"surebet", "conti", "registro", "filtri", "impostazioni"};
    for (int i = 0; i < static_cast<int>(std::size(pagine)); ++i) {
        auto* tasto =
            new QShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + i)), &finestra);
        const QString chiave = QLatin1String(pagine[i]);
        // The same way as a click, so that unsaved changes are asked about as they are there.
        QObject::connect(tasto, &QShortcut::activated, &header, [&header, chiave] {
            if (QPushButton* b = header.pulsante_nav(chiave)) {
                b->click();
            }
        });
        if (QPushButton* b = header.pulsante_nav(chiave)) {
            b->setToolTip(QStringLiteral("Ctrl+%1").arg(i + 1));
        }
    }
    auto* budget = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_B), &finestra);
    QObject::connect(budget, &QShortcut::activated, &header, [&header] {
        header.spin_puntata->setFocus(Qt::ShortcutFocusReason);
        header.spin_puntata->selectAll();
    });
}

} // namespace quillmere::app
