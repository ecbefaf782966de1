/*
 * Provides two loopback servers for client tests: one records GET and POST requests and answers
 * through a callback, the other leaves its clients waiting.
 */
#include "server_finto.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quillmere::test {

ServerFinto::ServerFinto(Gestore risposta) {
    auto registra = [this, risposta](const httplib::Request& req, httplib::Response& res) {
        {
            // Held just for the recording, so a slow callback does not block `ricevute()` or other
            // requests.
            const std::lock_guard lock(mutex_);
            ricevute_.push_back({req.method, req.path, req.headers, req.body});
        }
        risposta(req, res);
    };
    server_.Get(".*", registra);
    server_.Post(".*", registra);
    // Binding before the thread starts makes the port known to `url()`.
    porta_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) {
        std::this_thread::yield();
    }
}

ServerFinto::~ServerFinto() {
    // Ends the listening loop; without it the join would not return.
    server_.stop();
    thread_.join();
}

std::vector<ServerFinto::Ricevuta> ServerFinto::ricevute() const {
    const std::lock_guard lock(mutex_);
    return ricevute_;
}

ServerMuto::ServerMuto() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in indirizzo{};
    indirizzo.sin_family = AF_INET;
    indirizzo.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    indirizzo.sin_port = 0;
    ::bind(socket_, reinterpret_cast<sockaddr*>(&indirizzo), sizeof indirizzo);
    ::listen(socket_, 8);
    // Port 0 let the system choose, so the real port is read back.
    socklen_t lunghezza = sizeof indirizzo;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&indirizzo), &lunghezza);
    porta_ = ntohs(indirizzo.sin_port);
}

ServerMuto::~ServerMuto() {
    ::close(socket_);
}

} // namespace quillmere::test
