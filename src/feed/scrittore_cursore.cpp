/*
 * Hands cursor IDs from calling threads to a worker thread through one slot, in_attesa_, guarded
 * by mutex_. proponi and ravviva fill the slot, and programma queues at most one scrivi_in_attesa,
 * which loops until the slot is empty. svuota sleeps on finito_ until that loop has ended.
 */
#include "feed/scrittore_cursore.h"

#include "base/annotazioni_tsan.h"

#include <QObject>
#include <QThread>

namespace quillmere::feed {

ScrittoreCursore::ScrittoreCursore(CursoreRedis& cursore)
    : cursore_(cursore) {}

ScrittoreCursore::~ScrittoreCursore() {
    // Must come before quit(): a queued call that the event loop has not run yet would be lost
    // together with its ID.
    svuota();
    if (thread_) {
        thread_->quit();
        thread_->wait();
    }
}

void ScrittoreCursore::avvia_se_serve() {
    if (thread_) {
        return;
    }
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("scrittore_cursore"));
    contesto_ = std::make_unique<QObject>();
    contesto_->moveToThread(thread_.get());
    thread_->start();
}

// Needs mutex_ held, as in both callers; the queued call takes it later, on the worker.
void ScrittoreCursore::programma() {
    if (occupato_) {
        return; // the running write picks the newest ID up when it is done
    }
    occupato_ = true;
    avvia_se_serve();
    QMetaObject::invokeMethod(contesto_.get(),
                              base::consegna_tra_thread([this] { scrivi_in_attesa(); }),
                              Qt::QueuedConnection);
}

void ScrittoreCursore::proponi(std::string id) {
    const std::lock_guard lock(mutex_);
    ultimo_ = id;
    in_attesa_ = std::move(id);
    programma();
}

void ScrittoreCursore::ravviva(std::chrono::milliseconds intervallo) {
    const std::lock_guard lock(mutex_);
    // The interval runs from the end of the last write, not from its start.
    if (ultimo_.empty() || occupato_ ||
        (ultimo_tentativo_ && Orologio::now() - *ultimo_tentativo_ < intervallo)) {
        return;
    }
    in_attesa_ = ultimo_;
    programma();
}

void ScrittoreCursore::scrivi_in_attesa() {
    for (;;) {
        std::string id;
        {
            const std::lock_guard lock(mutex_);
            if (!in_attesa_) {
                occupato_ = false;
                finito_.notify_all();
                return;
            }
            id = std::move(*in_attesa_);
            in_attesa_.reset();
        }
        // Runs unlocked, so proponi can refill the slot meanwhile; the next pass writes that ID.
        cursore_.salva(id); // failures are logged there, rate-limited
        const std::lock_guard lock(mutex_);
        ultimo_tentativo_ = Orologio::now();
        ++scritture_;
    }
}

bool ScrittoreCursore::svuota(std::chrono::milliseconds limite) {
    std::unique_lock lock(mutex_);
    const auto fatto = [this] {
        return !occupato_ && !in_attesa_;
    };
    // wait_for adds the limit to the current time, which max() would overflow.
    if (limite == std::chrono::milliseconds::max()) {
        finito_.wait(lock, fatto);
        return true;
    }
    return finito_.wait_for(lock, limite, fatto);
}

std::string ScrittoreCursore::ultimo_proposto() const {
    const std::lock_guard lock(mutex_);
    return ultimo_;
}

std::uint64_t ScrittoreCursore::scritture() const {
    const std::lock_guard lock(mutex_);
    return scritture_;
}

} // namespace quillmere::feed
