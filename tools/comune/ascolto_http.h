#pragma once

#include <atomic>
#include <chrono>
#include <httplib.h>
#include <thread>

namespace quillmere::strumenti {

// The listening loop of a bound httplib server with a stop that is never lost: httplib
// ignores stop() until its loop has begun, so a stop asked for at start-up (a SIGTERM right
// after launch) either keeps the loop from starting or waits for it to begin and ends it.
class AscoltoHttp final {
public:
    explicit AscoltoHttp(httplib::Server& server)
        : server_(server) {}
    AscoltoHttp(const AscoltoHttp&) = delete;
    AscoltoHttp& operator=(const AscoltoHttp&) = delete;

    // Serves until ferma(); at once when it came first.
    void ascolta() {
        in_ascolto_.store(true);
        if (!fermato_.load()) {
            server_.listen_after_bind();
        }
        in_ascolto_.store(false);
    }

    // From any thread; only the first call does anything (a second stop() of a running
    // server would find its socket gone).
    void ferma() {
        if (fermato_.exchange(true)) {
            return;
        }
        while (in_ascolto_.load() && !server_.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        server_.stop();
    }

private:
    httplib::Server& server_;
    // Sequentially consistent: either ascolta() sees the stop or ferma() sees the loop.
    std::atomic<bool> in_ascolto_{false};
    std::atomic<bool> fermato_{false};
};

} // namespace quillmere::strumenti
