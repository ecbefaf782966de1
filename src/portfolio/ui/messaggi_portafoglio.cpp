/*
 * Routes a page's questions and notices either to a callback, when one is set, or to the matching
 * QMessageBox. The choice is made at each call, so the callbacks can be set separately.
 */
#include "portfolio/ui/messaggi_portafoglio.h"

#include <QMessageBox>

namespace quillmere::portfolio {

bool MessaggiPortafoglio::chiedi(QWidget* parent, const QString& titolo,
                                 const QString& testo) const {
    if (conferma) {
        return conferma(parent, titolo, testo);
    }
    // An answer other than Yes counts as refusal, so callers go ahead only on an explicit Yes.
    return QMessageBox::question(parent, titolo, testo, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void MessaggiPortafoglio::informazione(QWidget* parent, const QString& titolo,
                                       const QString& testo) const {
    if (informa) {
        informa(parent, titolo, testo);
        return;
    }
    QMessageBox::information(parent, titolo, testo);
}

void MessaggiPortafoglio::avviso(QWidget* parent, const QString& titolo,
                                 const QString& testo) const {
    if (avvisa) {
        avvisa(parent, titolo, testo);
        return;
    }
    QMessageBox::warning(parent, titolo, testo);
}

} // namespace quillmere::portfolio
