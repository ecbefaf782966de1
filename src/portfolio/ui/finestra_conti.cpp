#include "portfolio/ui/finestra_conti.h"

#include "portfolio/ui/pannello_conti.h"

#include <utility>

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace quillmere::portfolio {

FinestraConti::FinestraConti(Archivio& archivio, QWidget* parent, MessaggiPortafoglio messaggi)
    : QDialog(parent)
    , pannello_(new PannelloConti(archivio, this, std::move(messaggi))) {
    setWindowTitle(QStringLiteral("Portafoglio — Conti bookmaker"));
    resize(720, 420);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pannello_);
    auto* bottoni = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(bottoni, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(bottoni);
}

} // namespace quillmere::portfolio
