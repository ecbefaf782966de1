#pragma once

#include "account/sessione_auth.h"
#include "account/vornic_portafoglio_sync.h"

#include <functional>
#include <string>

#include <QObject>
#include <QString>

class QTimer;

namespace quillmere::app {

// The main window's side of the portfolio sync: the tick (at once, then every minute), the
// reload after a newer copy arrived, and the block check that turns a revoked session or a
// refused build, seen by any exchange, into a forced logout or a close for the update.
class SyncFinestra final : public QObject {
    Q_OBJECT

public:
    struct Azioni {
        std::function<void()> ricarica_pannelli;
        std::function<void()> chiudi_per_aggiornamento;
        std::function<void()> logout_forzato;
        // The register's sync status line.
        std::function<void(const QString&)> stato_sync;
    };

    SyncFinestra(portfolio::Archivio& archivio, Azioni azioni, QObject* parent = nullptr);

    // Starts the sync and its timer; nothing is exchanged without a token.
    void avvia(const account::SessioneAuth& sessione, const std::string& url_base);
    void ferma();

    void _tick_sync_portafoglio();
    // True when it acted (closed for the update or logged out).
    bool _gestisci_blocco_auth_portafoglio();

    account::SyncPortafoglio& sync() { return sync_; }
    QTimer* timer() const { return timer_; }

private:
    void pull_terminato(bool applicato);

    Azioni azioni_;
    account::SyncPortafoglio sync_;
    QTimer* timer_;
};

} // namespace quillmere::app
