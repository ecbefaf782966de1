#pragma once

#include "feed/cursore_redis.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class QObject;
class QThread;

namespace quillmere::feed {

// Persists the cursor on a thread of its own, so that a slow or failing disk never holds up
// delivery. Only the newest ID counts: IDs proposed while a write is in flight are coalesced
// into the next write. The worker thread starts with the first proposal.
class ScrittoreCursore final {
public:
    using Orologio = std::chrono::steady_clock;

    explicit ScrittoreCursore(CursoreRedis& cursore);
    // Writes what is still waiting, then stops the thread.
    ~ScrittoreCursore();
    ScrittoreCursore(const ScrittoreCursore&) = delete;
    ScrittoreCursore& operator=(const ScrittoreCursore&) = delete;

    // From any thread, at once: `id` replaces whatever waits to be written.
    void proponi(std::string id);

    // Writes the newest ID again when nothing is waiting and the last attempt lies
    // `intervallo` or more back (a failing disk is then retried at that pace, not faster).
    void ravviva(std::chrono::milliseconds intervallo);

    // Waits until everything proposed so far has been written or has failed, for at most
    // `limite`; true when nothing is left.
    bool svuota(std::chrono::milliseconds limite = std::chrono::milliseconds::max());

    // The newest ID proposed (empty when none yet).
    std::string ultimo_proposto() const;
    // Writes completed, successful or not.
    std::uint64_t scritture() const;

private:
    void avvia_se_serve();
    void programma();
    void scrivi_in_attesa();

    CursoreRedis& cursore_;
    mutable std::mutex mutex_;
    std::condition_variable finito_;
    std::optional<std::string> in_attesa_;
    std::string ultimo_;
    bool occupato_ = false; // a write is queued or running
    std::optional<Orologio::time_point> ultimo_tentativo_;
    std::uint64_t scritture_ = 0;
    std::unique_ptr<QThread> thread_;
    std::unique_ptr<QObject> contesto_; // lives on the thread: the writes run in its event loop
};

} // namespace quillmere::feed
