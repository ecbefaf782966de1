#pragma once

#include <functional>
#include <httplib.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillmere::test {

// A small HTTP server on 127.0.0.1 that answers every request with `risposta` and records
// what it received.
class ServerFinto final {
public:
    using Gestore = std::function<void(const httplib::Request&, httplib::Response&)>;

    explicit ServerFinto(Gestore risposta);
    ~ServerFinto();
    ServerFinto(const ServerFinto&) = delete;
    ServerFinto& operator=(const ServerFinto&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(porta_); }

    struct Ricevuta {
        std::string metodo;
        std::string percorso;
        httplib::Headers intestazioni;
        std::string corpo;
    };
    std::vector<Ricevuta> ricevute() const;

private:
    httplib::Server server_;
    int porta_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Ricevuta> ricevute_;
};

// A socket that listens and never accepts: connections complete, answers never come.
class ServerMuto final {
public:
    ServerMuto();
    ~ServerMuto();
    ServerMuto(const ServerMuto&) = delete;
    ServerMuto& operator=(const ServerMuto&) = delete;
    std::string url() const { return "http://127.0.0.1:" + std::to_string(porta_); }

private:
    int socket_ = -1;
    int porta_ = 0;
};

} // namespace quillmere::test
