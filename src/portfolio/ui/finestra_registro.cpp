#include "portfolio/ui/finestra_registro.h"

#include <utility>

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace quillmere::portfolio {

FinestraRegistro::FinestraRegistro(Archivio& archivio, nlohmann::ordered_json& config,
                                   FabbricaFonti fonti, QWidget* parent,
                                   InterazioniRegistro interazioni)
    : QDialog(parent)
    , pannello_(
          new PannelloRegistro(archivio, config, std::move(fonti), this, std::move(interazioni))) {
    setWindowTitle(QStringLiteral("Portafoglio — Registro"));
    resize(980, 520);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pannello_);
    auto* bottoni = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(bottoni, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(bottoni);
}

} // namespace quillmere::portfolio
