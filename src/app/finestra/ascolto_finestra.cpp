#include "app/finestra/ascolto_finestra.h"

#include "base/log.h"
#include "board/ui/tabellone_surebet.h"
#include "feed/redis_subscriber.h"
#include "feed/thread_ascolto_redis.h"
#include "feed/tipi_qt.h"

namespace quillmere::app {

AscoltoFinestra::AscoltoFinestra(feed::RedisSubscriber* subscriber,
                                 board::TabelloneSurebet* tabellone, Azioni azioni, QObject* parent)
    : QObject(parent)
    , subscriber_(subscriber)
    , tabellone_(tabellone)
    , azioni_(std::move(azioni)) {}

AscoltoFinestra::~AscoltoFinestra() {
    ferma();
}

void AscoltoFinestra::avvia() {
    if (thread_ || subscriber_ == nullptr) {
        return;
    }
    feed::registra_tipi_feed();
    thread_ = std::make_unique<feed::ThreadAscoltoRedis>(*subscriber_);
    auto* t = thread_.get();
    connect(t, &feed::ThreadAscoltoRedis::nuova_surebet, this,
            [this](const feed::Surebet& m, const QString& id, bool recupero) {
                azioni_.messaggio(m, id, recupero);
            });
    // The board confirms each entry once handled; only then may the cursor pass it.
    connect(tabellone_, &board::TabelloneSurebet::voce_gestita, t,
            &feed::ThreadAscoltoRedis::conferma_gestita);
    connect(t, &feed::ThreadAscoltoRedis::surebet_ripristinate, this,
            [this](const feed::ListaSurebet& lista) {
                quillmere::json arr = quillmere::json::array();
                for (const auto& s : lista) {
                    arr.push_back(s);
                }
                azioni_.surebet_ripristinate(arr);
            });
    connect(t, &feed::ThreadAscoltoRedis::stato_connessione, this,
            [this](bool ok, const QString& m) { azioni_.stato_connessione(ok, m); });
    connect(t, &feed::ThreadAscoltoRedis::auth_revocata, this,
            [this](const QString&) { azioni_.auth_revocata(); });
    t->start();
}

void AscoltoFinestra::ferma() {
    if (!thread_) {
        return;
    }
    thread_->richiedi_arresto();
    // The blocked read is woken at once rather than left to run out its seconds: the window
    // goes now. Waking it is the safe way to stop it (killing the thread could leave the
    // connection and the cursor half-written); the waits bound a thread that still lingers.
    thread_->forza_arresto();
    if (!thread_->wait(ATTESA_ARRESTO_FEED_MS)) {
        thread_->forza_arresto();
        if (!thread_->wait(ATTESA_ARRESTO_FORZATO_MS)) {
            log_riga("[gui_client] Ascolto Redis non terminato in tempo: lo lascio chiudere da "
                     "solo.");
            thread_->disconnect(this);
            // The close must never hang: the object outlives the window until its thread ends.
            (void)thread_.release();
            return;
        }
    }
    thread_->disconnect(this);
    thread_.reset();
}

} // namespace quillmere::app
