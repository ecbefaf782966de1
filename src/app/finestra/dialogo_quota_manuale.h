#pragma once

#include "board/alternative.h"

#include <QDialog>

namespace quillmere::base {
class CasellaDecimale;
}

namespace quillmere::app {

// The manual odds box: the odds seen on the bookmaker's page, typed with "," or "." alike.
class DialogoQuotaManuale final : public QDialog {
    Q_OBJECT
public:
    explicit DialogoQuotaManuale(const board::DomandaQuotaManuale& domanda,
                                 QWidget* parent = nullptr);

    base::CasellaDecimale* casella() const { return casella_; }
    // The value typed, read as the box reads it on Enter.
    double valore() const;

private:
    base::CasellaDecimale* casella_ = nullptr;
};

} // namespace quillmere::app
