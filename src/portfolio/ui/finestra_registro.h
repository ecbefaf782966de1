#pragma once

#include "portfolio/ui/pannello_registro.h"

#include <QDialog>

namespace quillmere::portfolio {

// The register in a window of its own.
class FinestraRegistro final : public QDialog {
    Q_OBJECT
public:
    FinestraRegistro(Archivio& archivio, nlohmann::ordered_json& config, FabbricaFonti fonti = {},
                     QWidget* parent = nullptr, InterazioniRegistro interazioni = {});

    PannelloRegistro* pannello() const { return pannello_; }

private:
    PannelloRegistro* pannello_;
};

} // namespace quillmere::portfolio
