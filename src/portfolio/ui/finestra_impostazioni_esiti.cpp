/*
 * Shows the results settings panel in a dialog and runs the panel's own save when the user
 * confirms.
 */
#include "portfolio/ui/finestra_impostazioni_esiti.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillmere::portfolio {

FinestraImpostazioniEsiti::FinestraImpostazioniEsiti(
    nlohmann::ordered_json& config, PannelloImpostazioniEsiti::SalvaConfig salva_config,
    QWidget* parent)
    : QDialog(parent)
    , pannello_(new PannelloImpostazioniEsiti(config, std::move(salva_config), false, true)) {
    setWindowTitle(QStringLiteral("Portafoglio — Impostazioni esiti"));
    auto* layout = new QVBoxLayout(this);
    // The panel was created without a parent; the layout gives it the dialog, which then deletes
    // it.
    layout->addWidget(pannello_);
    auto* bottoni = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    layout->addWidget(bottoni);
    // salva() runs before the dialog closes; Cancel skips it altogether.
    connect(bottoni, &QDialogButtonBox::accepted, this, [this] {
        pannello_->salva();
        accept();
    });
    connect(bottoni, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

} // namespace quillmere::portfolio
