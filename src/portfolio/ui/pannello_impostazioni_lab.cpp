/*
 * Gathers the alert, stake and result settings into one tabbed panel, with all three tabs working
 * on the same configuration object. Reloading is passed on to every tab, while the save signal
 * comes from the results tab alone. The position of each tab matters, since seleziona_tab turns
 * names into fixed indexes.
 */
#include "portfolio/ui/pannello_impostazioni_lab.h"

#include "base/testo.h"
#include "base/ui/pannello_config.h"

#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quillmere::portfolio {

namespace {

// The scroll area becomes the parent of contenuto, and so its owner.
QScrollArea* scorrevole(QWidget* contenuto) {
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(contenuto);
    // The tab pane paints the card colour; a scroll area would cover it with the window's.
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    area->viewport()->setAutoFillBackground(false);
    // This has to follow setWidget, which switches the automatic background fill on for the widget
    // it receives.
    contenuto->setAutoFillBackground(false);
    return area;
}

} // namespace

PannelloImpostazioniLab::PannelloImpostazioniLab(
    nlohmann::ordered_json& config, PannelloImpostazioniAlert::Suoni suoni,
    PannelloImpostazioniEsiti::SalvaConfig salva_config, QWidget* parent)
    : QWidget(parent)
    , tabs_(new QTabWidget)
    , tab_alert_(new PannelloImpostazioniAlert(config, std::move(suoni)))
    , tab_puntate_(new PannelloImpostazioniPuntate(config))
    , tab_esiti_(new PannelloImpostazioniEsiti(config, std::move(salva_config), true, false)) {
    auto* layout = base::prepara_pannello_config(this);

    layout->addWidget(base::titolo_pannello_config(QStringLiteral("Impostazioni")));

    tabs_->setObjectName(QStringLiteral("labConfigTabs"));
    // The order gives the indexes 0, 1 and 2 that seleziona_tab relies on; a tab inserted or moved
    // here needs the same change there.
    tabs_->addTab(tab_alert_, QStringLiteral("Alert"));
    tabs_->addTab(scorrevole(tab_puntate_), QStringLiteral("Puntate"));
    tabs_->addTab(scorrevole(tab_esiti_), QStringLiteral("Esiti"));
    layout->addWidget(tabs_, 1);

    connect(tab_esiti_, &PannelloImpostazioniEsiti::config_salvata, this,
            &PannelloImpostazioniLab::config_salvata);
}

// An unknown or empty name opens the first tab, the alerts.
void PannelloImpostazioniLab::seleziona_tab(const QString& nome) {
    const QString n = minuscolo(rifila(nome));
    if (n == QLatin1String("puntate")) {
        tabs_->setCurrentIndex(1);
    } else if (n == QLatin1String("esiti")) {
        tabs_->setCurrentIndex(2);
    } else {
        tabs_->setCurrentIndex(0);
    }
}

// Unsaved edits in the results tab are lost here, since that tab too is filled again from the
// configuration.
void PannelloImpostazioniLab::ricarica() {
    tab_alert_->ricarica();
    tab_puntate_->ricarica();
    tab_esiti_->ricarica();
}

void PannelloImpostazioniLab::ricarica(nlohmann::ordered_json& config) {
    tab_alert_->ricarica(config);
    tab_puntate_->ricarica(config);
    tab_esiti_->ricarica(config);
}

} // namespace quillmere::portfolio
