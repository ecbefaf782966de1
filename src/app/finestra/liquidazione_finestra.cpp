// The main window's side of automatic settlement: the tick and what the user sees after it.
#include "app/finestra/finestra_principale.h"
#include "portfolio/liquidazione/liquidazione_silenziosa.h"

#include <QStatusBar>

namespace quillmere::app {

void FinestraPrincipale::_prova_liquidazione_portafoglio_silenziosa() {
    liquidazione_->_prova_liquidazione_portafoglio_silenziosa(config_);
}

void FinestraPrincipale::_on_liquidazione_portafoglio_completata(int n) {
    statusBar()->showMessage(
        QStringLiteral("Portafoglio: liquidate automaticamente %1 sessioni.").arg(n), 10'000);
    // Settled legs credited their accounts: panels, balances and rows follow the file.
    _ricarica_pannelli_portafoglio();
    aggiorna_dettaglio();
}

} // namespace quillmere::app
