#include "portfolio/registro/rilascio_documenti.h"

#include <utility>

namespace quillmere::portfolio {

RilascioDocumenti::RilascioDocumenti()
    : thread_(std::make_unique<QThread>())
    , lavoratore_(std::make_unique<QObject>()) {
    thread_->setObjectName(QStringLiteral("rilascio-documenti"));
    lavoratore_->moveToThread(thread_.get());
    thread_->start(QThread::LowPriority);
}

RilascioDocumenti::~RilascioDocumenti() {
    thread_->quit();
    thread_->wait();
    // Under the lock: what the freeing thread last touched is then seen as done before this.
    const std::lock_guard g(lock_);
    in_coda_.clear();
}

void RilascioDocumenti::rilascia(std::shared_ptr<const Documento> documento) {
    if (!documento) {
        return;
    }
    {
        const std::lock_guard g(lock_);
        in_coda_.push_back(std::move(documento));
    }
    QMetaObject::invokeMethod(
        lavoratore_.get(), [this] { svuota(); }, Qt::QueuedConnection);
}

void RilascioDocumenti::svuota() {
    std::vector<std::shared_ptr<const Documento>> da_liberare;
    {
        const std::lock_guard g(lock_);
        da_liberare.swap(in_coda_);
    }
    // Freed here, outside the lock.
}

} // namespace quillmere::portfolio
