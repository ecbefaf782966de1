#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

struct ssl_st;
struct ssl_ctx_st;

namespace quillmere::feed {

// A byte stream to the server over plain TCP or TLS, each operation bounded by a deadline.
// Failures throw ErroreRedis.
class TrasportoRedis final {
public:
    using Scadenza = std::chrono::steady_clock::time_point;

    TrasportoRedis() = default;
    ~TrasportoRedis();
    TrasportoRedis(const TrasportoRedis&) = delete;
    TrasportoRedis& operator=(const TrasportoRedis&) = delete;

    // With TLS the server's certificate is verified against `file_ca` (or the system store
    // when empty) and must name `host`.
    void connetti(const std::string& host, std::uint16_t porta, bool tls,
                  const std::string& file_ca, Scadenza scadenza);
    void scrivi(std::string_view dati, Scadenza scadenza);
    // Reads at least one byte.
    std::size_t leggi(char* buffer, std::size_t dimensione, Scadenza scadenza);
    void chiudi();
    // Wakes a blocked read or write from another thread; the connection is then unusable.
    void interrompi();
    bool aperto() const { return fd_ >= 0; }

private:
    void connetti_tcp(const std::string& host, std::uint16_t porta, Scadenza scadenza);
    void stretta_tls(const std::string& host, const std::string& file_ca, Scadenza scadenza);
    // Waits until the socket is readable (or writable); false on time-out.
    bool attendi(bool scrittura, Scadenza scadenza);

    int fd_ = -1;
    ssl_ctx_st* ctx_ = nullptr;
    ssl_st* ssl_ = nullptr;
    std::mutex mutex_fd_;
};

} // namespace quillmere::feed
