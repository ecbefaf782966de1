#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace quillmere::lab_auth_server {

// Bounds how many password checks run at once: each one takes tens of megabytes for a moment,
// so a burst of sign-ins must queue instead of taking the machine's memory. A check that
// finds no place within the wait is not run.
class LimiteVerifiche final {
public:
    // Held while one check runs; gives its place back when destroyed.
    class Posto final {
    public:
        explicit Posto(LimiteVerifiche& limite)
            : limite_(&limite) {}
        Posto(Posto&& altro) noexcept
            : limite_(altro.limite_) {
            altro.limite_ = nullptr;
        }
        Posto(const Posto&) = delete;
        Posto& operator=(const Posto&) = delete;
        Posto& operator=(Posto&&) = delete;
        ~Posto();

    private:
        LimiteVerifiche* limite_;
    };

    explicit LimiteVerifiche(int massimo);

    // A place within `attesa`, or nothing.
    std::optional<Posto> entra(std::chrono::milliseconds attesa);
    // The most checks that ever ran at once.
    int massimo_contemporanei() const;

private:
    void esci();

    const int massimo_;
    mutable std::mutex mutex_;
    std::condition_variable libero_;
    int in_corso_ = 0;
    int massimo_visto_ = 0;
};

} // namespace quillmere::lab_auth_server
