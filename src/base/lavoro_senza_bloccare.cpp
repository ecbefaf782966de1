/*
 * Runs work on another thread while a local event loop waits for it.
 */
#include "base/lavoro_senza_bloccare.h"

#include <memory>

#include <QEventLoop>
#include <QThread>

namespace quillmere::base {

void esegui_senza_bloccare(const std::function<void()>& lavoro) {
    QEventLoop attesa;
    std::unique_ptr<QThread> thread(QThread::create(lavoro));
    QObject::connect(thread.get(), &QThread::finished, &attesa, &QEventLoop::quit);
    thread->start();
    // `quit` reaches this thread through its event queue, so a finish just after this check still
    // ends the loop.
    if (!thread->isFinished()) {
        attesa.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // A QThread must not be destroyed while it still runs.
    thread->wait();
}

} // namespace quillmere::base
