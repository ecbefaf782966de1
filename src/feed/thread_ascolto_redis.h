#pragma once

#include "feed/redis_subscriber.h"
#include "feed/tipi_qt.h"

#include <atomic>
#include <memory>

#include <QObject>
#include <QString>

class QThread;

namespace quillmere::feed {

class LavoratoreAscoltoRedis;

// Runs the stream consumer on a worker thread of its own and turns what it learns into
// signals, delivered queued on the thread this object lives in (the user-interface thread).
// Started once; a thread that has ended is not restarted. `subscriber` must outlive it.
// Whoever handles `nuova_surebet` confirms each entry with `conferma_gestita` once it is
// handled: the cursor never moves past an entry that was not.
// Closing: richiedi_arresto(); if (!wait(6000)) { forza_arresto(); wait(2000); }
class ThreadAscoltoRedis final : public QObject {
    Q_OBJECT

public:
    explicit ThreadAscoltoRedis(RedisSubscriber& subscriber, QObject* parent = nullptr,
                                int blocco_ms = BLOCCO_MS_PREDEFINITO);
    // Asks the thread to stop, wakes a blocked read and waits for it to end.
    ~ThreadAscoltoRedis() override;

    void start();
    // Sets the stop request and returns at once; the loop ends at its next check.
    void richiedi_arresto();
    // Also wakes a read blocked on the server, so that the loop sees the stop request now.
    void forza_arresto();
    // Waits up to `ms` milliseconds (negative: for ever) for the thread to end.
    bool wait(int ms);
    bool arresto_richiesto() const { return deve_fermarsi_.load(); }

public slots:
    // From any thread, also after the thread has ended: the entry `id` has been handled.
    void conferma_gestita(const QString& id);

signals:
    void nuova_surebet(const quillmere::feed::Surebet& messaggio, const QString& id, bool recupero);
    void surebet_ripristinate(const quillmere::feed::ListaSurebet& surebet);
    void stato_connessione(bool connesso, const QString& messaggio);
    void auth_revocata(const QString& messaggio);
    // The thread has ended (after its last signal).
    void finished();

private:
    RedisSubscriber& subscriber_;
    std::atomic<bool> deve_fermarsi_{false};
    std::unique_ptr<QThread> thread_;
    std::unique_ptr<LavoratoreAscoltoRedis> lavoratore_;
    bool avviato_ = false;
};

} // namespace quillmere::feed
