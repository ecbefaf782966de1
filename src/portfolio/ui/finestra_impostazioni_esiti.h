#pragma once

#include "portfolio/ui/pannello_impostazioni_esiti.h"

#include <QDialog>

namespace quillmere::portfolio {

// The results tab on its own, in a dialog: Save saves and closes, Cancel leaves everything.
class FinestraImpostazioniEsiti final : public QDialog {
    Q_OBJECT
public:
    FinestraImpostazioniEsiti(nlohmann::ordered_json& config,
                              PannelloImpostazioniEsiti::SalvaConfig salva_config,
                              QWidget* parent = nullptr);

    PannelloImpostazioniEsiti* pannello() const { return pannello_; }

private:
    PannelloImpostazioniEsiti* pannello_;
};

} // namespace quillmere::portfolio
