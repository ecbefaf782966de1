/*
 * Polls a condition while running the Qt event loop, up to a time limit.
 */
#include "support/attesa_eventi.h"

#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace quillmere::test {

bool attendi_con_eventi(const std::function<bool()>& fatto, int ms) {
    QElapsedTimer t;
    t.start();
    while (!fatto()) {
        if (t.elapsed() > ms) {
            return false;
        }
        // Queued signals and timers run here; without this, a condition that depends on them would
        // never become true.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace quillmere::test
