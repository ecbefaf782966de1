/*
 * Relays TCP connections to a local server and can answer some stream reads itself. One thread
 * does all the work: it polls the listener and both sockets of each pair, accepts, and copies
 * bytes either way. The test steers it through atomics, while the list of pairs belongs to that
 * thread until the destructor has joined it.
 */
#include "proxy_tcp_test.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace quillmere::feed::test {

namespace {

sockaddr_in indirizzo(std::uint16_t porta) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(porta);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into an
// error instead of a SIGPIPE that would end the test process. On an error the rest is dropped
// without telling the caller.
void invia_tutto(int fd, const char* dati, std::size_t n) {
    while (n > 0) {
        const ssize_t k = ::send(fd, dati, n, MSG_NOSIGNAL);
        if (k <= 0) {
            return;
        }
        dati += k;
        n -= static_cast<std::size_t>(k);
    }
}

} // namespace

ProxyTcpTest::ProxyTcpTest(std::uint16_t porta_server)
    : porta_server_(porta_server) {
    ascolto_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int uno = 1;
    ::setsockopt(ascolto_, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
    // Port 0 lets the kernel choose a free port, which getsockname reads back below.
    sockaddr_in a = indirizzo(0);
    ::bind(ascolto_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(ascolto_, 16);
    socklen_t l = sizeof a;
    ::getsockname(ascolto_, reinterpret_cast<sockaddr*>(&a), &l);
    porta_ = ntohs(a.sin_port);
    // Started last, when the listener and porta_ are ready. Clients that connect before the first
    // poll wait in the listen queue.
    thread_ = std::thread([this] { ciclo(); });
}

ProxyTcpTest::~ProxyTcpTest() {
    fine_ = true;
    // Joined before any close, since the thread still polls and reads these descriptors.
    thread_.join();
    for (const auto& c : coppie_) {
        ::close(c.client);
        ::close(c.server);
    }
    ::close(ascolto_);
}

void ProxyTcpTest::ciclo() {
    char buffer[65536];
    while (!fine_) {
        // Rebuilt each round to match coppie_: the listener is at 0, and pair i has its client at
        // 1 + 2i and its server at 2 + 2i, so pair 2 uses 5 and 6.
        std::vector<pollfd> fds{{ascolto_, POLLIN, 0}};
        for (const auto& c : coppie_) {
            fds.push_back({c.client, POLLIN, 0});
            fds.push_back({c.server, POLLIN, 0});
        }
        // The 50 ms limit lets an idle loop notice fine_.
        if (::poll(fds.data(), fds.size(), 50) <= 0) {
            continue;
        }
        if (fds[0].revents & POLLIN) {
            const int client = ::accept4(ascolto_, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a = indirizzo(porta_server_);
            if (client >= 0 && ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                // The first pair gets index 0 and raises the count to 1. The index stays with the
                // pair when others are erased, so a later connection never becomes the first.
                coppie_.push_back({client, server, connessioni_++});
            } else {
                ::close(client);
                ::close(server);
            }
            // fds has no entries for a pair just added. Data waiting on the other sockets is
            // reported again by the next poll.
            continue;
        }
        for (std::size_t i = 0; i < coppie_.size(); ++i) {
            const Coppia c = coppie_[i];
            bool chiusa = false;
            // A hang-up or error also goes to recv, whose result of 0 or less then marks the pair
            // as closed.
            if (fds[1 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(c.client, buffer, sizeof buffer, 0);
                chiusa = n <= 0;
                if (n > 0) {
                    const std::string_view dati(buffer, static_cast<std::size_t>(n));
                    // In the Redis protocol a command name is followed by CRLF, so this does not
                    // match XREADGROUP.
                    const bool xread = dati.find("XREAD\r\n") != dati.npos;
                    // Refusals come before empty answers when both are set, and each one uses up
                    // one unit of the counter. The chunk is not passed on to the server.
                    if (xread && xread_rifiutate > 0) {
                        --xread_rifiutate;
                        const std::string errore =
                            "-ERR Invalid stream ID specified as stream command argument\r\n";
                        invia_tutto(c.client, errore.data(), errore.size());
                    } else if (c.indice == 0 && xread_vuote && xread) {
                        // Like a read whose block time ran out with nothing new.
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                        invia_tutto(c.client, "*-1\r\n", 5);
                    } else {
                        invia_tutto(c.server, buffer, static_cast<std::size_t>(n));
                    }
                }
            }
            if (!chiusa && (fds[2 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = ::recv(c.server, buffer, sizeof buffer, 0);
                chiusa = n <= 0;
                if (n > 0) {
                    invia_tutto(c.client, buffer, static_cast<std::size_t>(n));
                }
            }
            if (chiusa) {
                ::close(c.client);
                ::close(c.server);
                coppie_.erase(coppie_.begin() + static_cast<std::ptrdiff_t>(i));
                break; // the poll set no longer matches
            }
        }
    }
}

} // namespace quillmere::feed::test
