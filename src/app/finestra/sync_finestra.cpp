#include "app/finestra/sync_finestra.h"

#include <QTimer>

namespace quillmere::app {

SyncFinestra::SyncFinestra(portfolio::Archivio& archivio, Azioni azioni, QObject* parent)
    : QObject(parent)
    , azioni_(std::move(azioni))
    , sync_(archivio)
    , timer_(new QTimer(this)) {
    timer_->setInterval(account::INTERVALLO_SYNC_PORTAFOGLIO_MS);
    connect(timer_, &QTimer::timeout, this, &SyncFinestra::_tick_sync_portafoglio);
    connect(&sync_, &account::SyncPortafoglio::pull_terminato, this, &SyncFinestra::pull_terminato);
    // A push that merged another device's changes, and the outcome of every push.
    connect(&sync_, &account::SyncPortafoglio::dati_ricevuti, this,
            [this] { pull_terminato(true); });
    connect(&sync_, &account::SyncPortafoglio::push_terminato, this, [this] {
        if (azioni_.stato_sync) {
            azioni_.stato_sync(sync_.testo_stato());
        }
    });
}

void SyncFinestra::avvia(const account::SessioneAuth& sessione, const std::string& url_base) {
    sync_.avvia(sessione, url_base);
    // The timer first fires after a full interval, so this zero-delay shot supplies the first
    // tick, run from the event loop once avvia has returned.
    QTimer::singleShot(0, this, &SyncFinestra::_tick_sync_portafoglio);
    timer_->start();
}

void SyncFinestra::ferma() {
    timer_->stop();
    sync_.ferma();
}

void SyncFinestra::_tick_sync_portafoglio() {
    if (_gestisci_blocco_auth_portafoglio()) {
        return;
    }
    // The answer comes back through pull_terminato; without a request the tick ends here.
    if (!sync_.richiedi_pull()) {
        // Checked again after the refused request, so that no status text is written once the
        // logout or the close has begun.
        if (!_gestisci_blocco_auth_portafoglio() && azioni_.stato_sync) {
            azioni_.stato_sync(sync_.testo_stato());
        }
    }
}

void SyncFinestra::pull_terminato(bool applicato) {
    if (applicato && azioni_.ricarica_pannelli) {
        azioni_.ricarica_pannelli();
    }
    if (!applicato && _gestisci_blocco_auth_portafoglio()) {
        return;
    }
    if (azioni_.stato_sync) {
        azioni_.stato_sync(sync_.testo_stato());
    }
}

bool SyncFinestra::_gestisci_blocco_auth_portafoglio() {
    if (sync_.aggiornamento_obbligatorio()) {
        // Stopping comes before the callback, so no further tick can fire while the window closes.
        // A required update wins over a revoked session when both hold.
        ferma();
        azioni_.chiudi_per_aggiornamento();
        return true;
    }
    if (sync_.sessione_revocata()) {
        ferma();
        azioni_.logout_forzato();
        return true;
    }
    return false;
}

} // namespace quillmere::app
