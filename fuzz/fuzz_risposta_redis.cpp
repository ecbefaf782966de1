// Replies of a hostile or broken Redis server, read by the real client over a real socket.
#include "cartella_fuzz.h"
#include "feed/client_redis.h"
#include "feed/errore_redis.h"
#include "feed/url_redis.h"

#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>

using namespace quillmere::feed;

namespace {

// Guards dati_correnti, which the fuzzing thread writes and the server thread reads.
std::mutex mutex_dati;
std::string dati_correnti;

// Answers every connection with the current input, then closes its side.
int avvia_server() {
    const int ascolto = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in indirizzo{};
    indirizzo.sin_family = AF_INET;
    // The port stays 0, so the system picks a free one; getsockname then reads back which, for the
    // client to use.
    indirizzo.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(ascolto, reinterpret_cast<sockaddr*>(&indirizzo), sizeof indirizzo);
    ::listen(ascolto, 16);
    socklen_t lunghezza = sizeof indirizzo;
    ::getsockname(ascolto, reinterpret_cast<sockaddr*>(&indirizzo), &lunghezza);
    std::thread([ascolto] {
        for (;;) {
            const int c = ::accept(ascolto, nullptr, nullptr);
            if (c < 0) {
                continue;
            }
            std::string dati;
            {
                // The input is copied under the lock, so the lock is not held during the slow
                // socket calls.
                const std::lock_guard lock(mutex_dati);
                dati = dati_correnti;
            }
            std::size_t fatto = 0;
            while (fatto < dati.size()) {
                // send may accept only part of the data, hence the loop. MSG_NOSIGNAL turns a
                // connection closed by the client into an error return instead of a SIGPIPE that
                // would end the process.
                const auto k = ::send(c, dati.data() + fatto, dati.size() - fatto, MSG_NOSIGNAL);
                if (k <= 0) {
                    break;
                }
                fatto += static_cast<std::size_t>(k);
            }
            ::shutdown(c, SHUT_WR);
            // Reads and discards what the client sends until it closes. Closing with unread data
            // could reset the connection and lose the reply before the client has read it.
            char scarto[4096];
            while (::recv(c, scarto, sizeof scarto, 0) > 0) {
            }
            ::close(c);
        }
    }).detach();
    return ntohs(indirizzo.sin_port);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    // Being static, the server starts once and is shared by all inputs.
    static const int porta = avvia_server();
    {
        // The input is put in place before the client connects, so the server answers with this
        // one.
        const std::lock_guard lock(mutex_dati);
        dati_correnti.assign(reinterpret_cast<const char*>(dati), n);
    }
    const auto url = analizza_url_redis("redis://127.0.0.1:" + std::to_string(porta));
    OpzioniRedis opzioni;
    opzioni.timeout_connessione = std::chrono::milliseconds(2000);
    opzioni.timeout_socket = std::chrono::milliseconds(2000);
    try {
        auto client = ClientRedis::apri(*url, opzioni);
        // Three commands in one pipeline make the client look for several replies in the same
        // bytes. Only ErroreRedis is an accepted failure; another exception would escape and stop
        // the fuzzer.
        const auto risposte = client->pipeline({{"PING"}, {"XREAD"}, {"GET", "x"}});
        (void)risposte;
    } catch (const ErroreRedis&) {
    }
    return 0;
}
