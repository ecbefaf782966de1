#include "portfolio/ui/campi_periodo.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

namespace quillmere::portfolio {

CampiPeriodo::CampiPeriodo(QWidget* parent)
    : QWidget(parent) {
    auto* riga = new QHBoxLayout(this);
    riga->setContentsMargins(0, 0, 0, 0);
    const QDate oggi = QDate::currentDate();
    for (auto [etichetta, campo, giorno] :
         {std::tuple{"Da:", &da_, oggi.addDays(-30)}, std::tuple{"A:", &a_, oggi}}) {
        riga->addWidget(new QLabel(QString::fromUtf8(etichetta)));
        auto* d = new QDateEdit(giorno);
        d->setObjectName(QStringLiteral("labConfigDate"));
        d->setCalendarPopup(true);
        d->setButtonSymbols(QAbstractSpinBox::NoButtons);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setMinimumWidth(120);
        connect(d, &QDateEdit::dateChanged, this, &CampiPeriodo::cambiato);
        *campo = d;
        riga->addWidget(d);
    }
    riga->addStretch(1);
}

base::Istante CampiPeriodo::inizio() const {
    const QDate d = da_->date();
    return base::inizio_giorno_locale(d.year(), d.month(), d.day()).value_or(base::Istante::min());
}

base::Istante CampiPeriodo::fine() const {
    const QDate d = a_->date();
    return base::fine_giorno_locale(d.year(), d.month(), d.day()).value_or(base::Istante::max());
}

} // namespace quillmere::portfolio
