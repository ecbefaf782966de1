#pragma once

#include "base/tempo_iso.h"

#include <QWidget>

class QDateEdit;

namespace quillmere::portfolio {

// "Da:" and "A:" as the register has them (today less 30 days, and today): a period from the
// start of the first day to the end of the second, local time.
class CampiPeriodo final : public QWidget {
    Q_OBJECT
public:
    explicit CampiPeriodo(QWidget* parent = nullptr);

    QDateEdit* data_da() const { return da_; }
    QDateEdit* data_a() const { return a_; }
    base::Istante inizio() const;
    base::Istante fine() const;

Q_SIGNALS:
    void cambiato();

private:
    QDateEdit* da_ = nullptr;
    QDateEdit* a_ = nullptr;
};

} // namespace quillmere::portfolio
