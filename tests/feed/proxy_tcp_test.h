#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace quillmere::feed::test {

// A TCP relay on 127.0.0.1 in front of a server, for faults a real server will not make:
// while `xread_vuote` is set, every XREAD of the first connection gets an empty answer
// instead of reaching the server; `xread_rifiutate` refuses reads the way a server refuses an ID.
class ProxyTcpTest final {
public:
    explicit ProxyTcpTest(std::uint16_t porta_server);
    ~ProxyTcpTest();
    ProxyTcpTest(const ProxyTcpTest&) = delete;
    ProxyTcpTest& operator=(const ProxyTcpTest&) = delete;

    std::uint16_t porta() const { return porta_; }
    int connessioni() const { return connessioni_.load(); }

    std::atomic<bool> xread_vuote{false};
    // The next this many XREADs, on any connection, are refused as a server refuses a bad ID.
    std::atomic<int> xread_rifiutate{0};

private:
    struct Coppia {
        int client;
        int server;
        int indice;
    };

    void ciclo();

    int ascolto_ = -1;
    std::uint16_t porta_ = 0;
    std::uint16_t porta_server_;
    std::atomic<bool> fine_{false};
    std::atomic<int> connessioni_{0};
    std::vector<Coppia> coppie_;
    std::thread thread_;
};

} // namespace quillmere::feed::test
