/*
 * Builds a dialog with one decimal field from the question it is given. The caller runs it and
 * reads `valore` once it is accepted.
 */
#include "app/finestra/dialogo_quota_manuale.h"

#include "base/ui/casella_decimale.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillmere::app {

DialogoQuotaManuale::DialogoQuotaManuale(const board::DomandaQuotaManuale& domanda, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QString::fromStdString(domanda.titolo));
    auto* layout = new QVBoxLayout(this);
    auto* etichetta = new QLabel(QString::fromStdString(domanda.etichetta), this);
    etichetta->setWordWrap(true);
    layout->addWidget(etichetta);
    casella_ = new base::CasellaDecimale(this);
    // Decimals are set before range and value, because a Qt decimal spin box rounds both to the
    // precision in force at that moment.
    casella_->setDecimals(domanda.decimali);
    casella_->setRange(domanda.minimo, domanda.massimo);
    casella_->setSingleStep(0.01);
    casella_->setValue(domanda.iniziale);
    casella_->selectAll();
    etichetta->setBuddy(casella_);
    layout->addWidget(casella_);
    auto* pulsanti = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pulsanti->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    connect(pulsanti, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(pulsanti);
    casella_->setFocus();
}

double DialogoQuotaManuale::valore() const {
    // Commits text still being edited, so that value() returns what is in the field now and not
    // the number interpreted before it.
    casella_->interpretText();
    return casella_->value();
}

} // namespace quillmere::app
