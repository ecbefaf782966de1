/*
 * Offers two ways to poll a condition up to a time limit, one running Qt events between looks and
 * one only sleeping.
 */
#include "support/attese.h"

#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace quillmere::test {

bool attendi_con_eventi(const std::function<bool()>& fatto, int ms) {
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // limit of 0.
    while (!fatto()) {
        if (t.elapsed() > ms) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool attendi_senza_eventi(const std::function<bool()>& fatto, std::chrono::milliseconds limite) {
    // The steady clock keeps the limit right when the system time changes.
    const auto fine = std::chrono::steady_clock::now() + limite;
    while (std::chrono::steady_clock::now() < fine) {
        if (fatto()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return fatto();
}

} // namespace quillmere::test
