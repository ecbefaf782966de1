#include "portfolio/registro/rilascio_documenti.h"

#include "base/annotazioni_tsan.h"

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
}

void RilascioDocumenti::rilascia(std::shared_ptr<const Documento> documento) {
    if (!documento) {
        return;
    }
    QMetaObject::invokeMethod(
        lavoratore_.get(),
        base::consegna_tra_thread([d = std::move(documento)]() mutable { d.reset(); }),
        Qt::QueuedConnection);
}

} // namespace quillmere::portfolio
