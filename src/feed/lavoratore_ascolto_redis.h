#pragma once

#include "feed/redis_subscriber.h"
#include "feed/tipi_qt.h"

#include <atomic>

#include <QObject>
#include <QString>

namespace quillmere::feed {

// Runs on the listener thread: the connection check, the snapshot and the listening, each
// outcome told by a signal. Owned by ThreadAscoltoRedis.
class LavoratoreAscoltoRedis final : public QObject {
    Q_OBJECT

public:
    LavoratoreAscoltoRedis(RedisSubscriber& subscriber, const std::atomic<bool>& deve_fermarsi,
                           int blocco_ms);

public slots:
    // The thread's body: the main loop to completion, then the thread's event loop ends.
    void run();

signals:
    void nuova_surebet(const quillmere::feed::Surebet& messaggio, const QString& id, bool recupero);
    void surebet_ripristinate(const quillmere::feed::ListaSurebet& surebet);
    void stato_connessione(bool connesso, const QString& messaggio);
    void auth_revocata(const QString& messaggio);

private:
    void _loop_principale();
    void _gestisci_surebet(Surebet messaggio, const std::string& id, bool recupero);

    RedisSubscriber& subscriber_;
    const std::atomic<bool>& deve_fermarsi_;
    int blocco_ms_;
};

} // namespace quillmere::feed
