#pragma once

#include "base/vornic_config.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillmere::test {

// An HTTP server on 127.0.0.1 that answers every request in one hostile way, on raw sockets
// so that nothing in between tidies the answer up:
// - enorme: a 200 of `dimensione` bytes with its length declared;
// - enorme_senza_lunghezza: the same body, its end only the closing of the connection;
// - gzip: a gzip body of zeros that unpacks to `dimensione` bytes from a few hundredths of it;
// - lento: the whole answer, status line included, one byte every `passo`.
class ServerOstile final {
public:
    enum class Modo { enorme, enorme_senza_lunghezza, gzip, lento };

    explicit ServerOstile(Modo modo, std::size_t dimensione = std::size_t{64} << 20,
                          std::chrono::milliseconds passo = std::chrono::milliseconds(1000));
    ~ServerOstile();
    ServerOstile(const ServerOstile&) = delete;
    ServerOstile& operator=(const ServerOstile&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(porta_); }

    // Connections accepted so far.
    int connessioni() const { return connessioni_.load(); }
    // Connections whose client hung up before the whole answer was written.
    int interrotte() const { return interrotte_.load(); }
    // Bytes written over all connections.
    std::size_t byte_scritti() const { return scritti_.load(); }

private:
    void accetta();
    void servi(int socket);
    bool scrivi(int socket, const std::string& dati);
    bool attendi_passo(int socket);

    Modo modo_;
    std::size_t dimensione_;
    std::chrono::milliseconds passo_;
    int ascolto_ = -1;
    int porta_ = 0;
    std::atomic<bool> fermo_{false};
    std::atomic<int> connessioni_{0};
    std::atomic<int> interrotte_{0};
    std::atomic<std::size_t> scritti_{0};
    std::mutex mutex_;
    std::vector<std::thread> thread_;
    std::thread accettatore_;
};

// `n` bytes of zeros as a gzip stream, without its trailer: a reader that stops at a bound
// never needs it, one that reads to the end finds the stream cut.
std::string gzip_di_zeri(std::size_t n);

// The program's default configuration with every result source sent to `url`.
base::Config config_fonti_verso(const std::string& url);

} // namespace quillmere::test
