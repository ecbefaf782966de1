#include "feed/thread_ascolto_redis.h"

#include "base/annotazioni_tsan.h"
#include "feed/lavoratore_ascolto_redis.h"

#include <QThread>

namespace quillmere::feed {

ThreadAscoltoRedis::ThreadAscoltoRedis(RedisSubscriber& subscriber, QObject* parent, int blocco_ms)
    : QObject(parent)
    , subscriber_(subscriber)
    , thread_(std::make_unique<QThread>())
    , lavoratore_(std::make_unique<LavoratoreAscoltoRedis>(subscriber, deve_fermarsi_, blocco_ms)) {
    registra_tipi_feed();
    subscriber_.usa_conferme_esplicite(true);
    thread_->setObjectName(QStringLiteral("ascolto_redis"));
    lavoratore_->moveToThread(thread_.get());
    connect(thread_.get(), &QThread::started, lavoratore_.get(), &LavoratoreAscoltoRedis::run);
    // The worker lives on the listener thread, this object on ours: these hops are queued.
    // The surebets travel as closures of our own, so that the hand-off of what they carry is
    // told to the thread checker (Qt copies a signal's arguments where it cannot see).
    connect(
        lavoratore_.get(), &LavoratoreAscoltoRedis::nuova_surebet, this,
        [this](const Surebet& messaggio, const QString& id, bool recupero) {
            QMetaObject::invokeMethod(this,
                                      base::consegna_tra_thread([this, messaggio, id, recupero] {
                                          emit nuova_surebet(messaggio, id, recupero);
                                      }),
                                      Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    connect(
        lavoratore_.get(), &LavoratoreAscoltoRedis::surebet_ripristinate, this,
        [this](const ListaSurebet& lista) {
            QMetaObject::invokeMethod(this, base::consegna_tra_thread([this, lista] {
                                          emit surebet_ripristinate(lista);
                                      }),
                                      Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    connect(lavoratore_.get(), &LavoratoreAscoltoRedis::stato_connessione, this,
            &ThreadAscoltoRedis::stato_connessione);
    connect(lavoratore_.get(), &LavoratoreAscoltoRedis::auth_revocata, this,
            &ThreadAscoltoRedis::auth_revocata);
    connect(thread_.get(), &QThread::finished, this, &ThreadAscoltoRedis::finished,
            Qt::QueuedConnection);
}

ThreadAscoltoRedis::~ThreadAscoltoRedis() {
    richiedi_arresto();
    if (thread_->isRunning()) {
        forza_arresto();
        thread_->quit();
        thread_->wait();
    }
}

void ThreadAscoltoRedis::start() {
    if (avviato_) {
        return;
    }
    avviato_ = true;
    thread_->start();
}

void ThreadAscoltoRedis::conferma_gestita(const QString& id) {
    // Cheap on the caller's thread: the write itself is queued to the cursor writer.
    subscriber_.conferma(id.toStdString());
}

void ThreadAscoltoRedis::richiedi_arresto() {
    deve_fermarsi_.store(true);
}

void ThreadAscoltoRedis::forza_arresto() {
    deve_fermarsi_.store(true);
    subscriber_.interrompi();
}

bool ThreadAscoltoRedis::wait(int ms) {
    return ms < 0 ? thread_->wait() : thread_->wait(QDeadlineTimer(ms));
}

} // namespace quillmere::feed
