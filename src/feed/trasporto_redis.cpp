/*
 * Carries bytes over a non-blocking socket, with or without OpenSSL on top. connetti drops any
 * earlier connection, resolves the name, tries the addresses in turn and, if asked, runs the TLS
 * handshake. scrivi and leggi try the operation first and call attendi when it would block. One
 * absolute deadline runs through each call, so retries do not extend it. fd_ changes under
 * mutex_fd_ so that interrompi can use it from another thread; ctx_ and ssl_ have no lock.
 */
#include "feed/trasporto_redis.h"

#include "feed/errore_redis.h"

#include <arpa/inet.h>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace quillmere::feed {

namespace {

using Tipo = ErroreRedis::Tipo;

[[noreturn]] void errore(Tipo tipo, const std::string& testo) {
    throw ErroreRedis(tipo, testo);
}

std::string testo_errno(int e) {
    return std::strerror(e);
}

// Takes the oldest error queued for this thread and drops the rest, so that a later failure is not
// explained by a stale entry.
std::string errore_openssl() {
    const unsigned long codice = ERR_get_error();
    if (codice == 0) {
        return "errore TLS";
    }
    char buffer[256];
    ERR_error_string_n(codice, buffer, sizeof buffer);
    ERR_clear_error();
    return buffer;
}

// The result is not negative, since poll() takes a negative time-out as no limit, and the cap
// makes it fit an int. With 90 s left it gives 60,000; attendi then asks again and gets about
// 30,000.
int millisecondi_mancanti(TrasportoRedis::Scadenza scadenza) {
    const auto resto = std::chrono::duration_cast<std::chrono::milliseconds>(
        scadenza - std::chrono::steady_clock::now());
    if (resto.count() <= 0) {
        return 0;
    }
    return resto.count() > 60'000 ? 60'000 : static_cast<int>(resto.count());
}

bool e_indirizzo_ip(const std::string& host) {
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// Name resolution bounded by the connect deadline: a resolver that hangs is left behind on a
// thread of its own, which frees its answer when it finally comes.
struct Risoluzione {
    // Guards the fields below, shared by the resolver thread and the waiting caller. Just one of
    // fatta and abbandonata gets set, and that decides who frees the address list.
    std::mutex mutex;
    std::condition_variable pronta;
    bool fatta = false;
    bool abbandonata = false;
    int rc = 0;
    addrinfo* indirizzi = nullptr;
};

addrinfo* risolvi(const std::string& host, const std::string& servizio,
                  TrasportoRedis::Scadenza scadenza) {
    addrinfo suggerimenti{};
    suggerimenti.ai_family = AF_UNSPEC;
    suggerimenti.ai_socktype = SOCK_STREAM;
    addrinfo* indirizzi = nullptr;
    // A literal address is parsed here without any lookup, so it needs no thread.
    suggerimenti.ai_flags = AI_NUMERICHOST;
    if (::getaddrinfo(host.c_str(), servizio.c_str(), &suggerimenti, &indirizzi) == 0) {
        return indirizzi;
    }
    suggerimenti.ai_flags = 0;
    auto stato = std::make_shared<Risoluzione>();
    // Captured by value because the detached thread may outlive the caller and its arguments.
    std::thread([stato, host, servizio, suggerimenti] {
        addrinfo* trovati = nullptr;
        const int rc = ::getaddrinfo(host.c_str(), servizio.c_str(), &suggerimenti, &trovati);
        const std::lock_guard lock(stato->mutex);
        if (stato->abbandonata) {
            if (trovati != nullptr) {
                ::freeaddrinfo(trovati);
            }
            return;
        }
        stato->rc = rc;
        stato->indirizzi = trovati;
        stato->fatta = true;
        stato->pronta.notify_all();
    }).detach();
    std::unique_lock lock(stato->mutex);
    // The predicate is tested once more at the deadline with the lock held, so an answer that
    // arrived just in time is still used.
    if (!stato->pronta.wait_until(lock, scadenza, [&] { return stato->fatta; })) {
        stato->abbandonata = true;
        throw ErroreRedis(ErroreRedis::Tipo::timeout,
                          "risoluzione del nome non conclusa entro il tempo limite");
    }
    if (stato->rc != 0) {
        throw ErroreRedis(ErroreRedis::Tipo::connessione,
                          std::string("risoluzione del nome fallita: ") + gai_strerror(stato->rc));
    }
    // The caller now owns the list and must pass it to freeaddrinfo.
    return stato->indirizzi;
}

} // namespace

TrasportoRedis::~TrasportoRedis() {
    chiudi();
}

// An expired deadline still gets one poll() of zero length, so a socket that is already ready
// counts as ready. Socket errors and hang-ups also give true; the caller's next socket call
// reports them.
bool TrasportoRedis::attendi(bool scrittura, Scadenza scadenza) {
    for (;;) {
        pollfd p{fd_, static_cast<short>(scrittura ? POLLOUT : POLLIN), 0};
        const int attesa = millisecondi_mancanti(scadenza);
        const int n = ::poll(&p, 1, attesa);
        if (n > 0) {
            return true;
        }
        if (n == 0) {
            // poll() can return before the deadline, because of the 60 s cap and because fractions
            // of a millisecond are cut off.
            if (std::chrono::steady_clock::now() >= scadenza) {
                return false;
            }
            continue;
        }
        if (errno != EINTR) {
            errore(Tipo::connessione, "attesa sul socket fallita: " + testo_errno(errno));
        }
    }
}

void TrasportoRedis::connetti(const std::string& host, std::uint16_t porta, bool tls,
                              const std::string& file_ca, Scadenza scadenza) {
    // Ignored for the whole process, because OpenSSL writes to the socket without the MSG_NOSIGNAL
    // that scrivi gives to send().
    static std::once_flag segnali;
    // A peer that closes must surface as an error, not end the process.
    std::call_once(segnali, [] { std::signal(SIGPIPE, SIG_IGN); });
    chiudi();
    connetti_tcp(host, porta, scadenza);
    if (tls) {
        try {
            stretta_tls(host, file_ca, scadenza);
        } catch (...) {
            // stretta_tls leaves ctx_, ssl_ and the open socket in place when it throws, so they
            // are released here.
            chiudi();
            throw;
        }
    }
}

void TrasportoRedis::connetti_tcp(const std::string& host, std::uint16_t porta, Scadenza scadenza) {
    addrinfo* indirizzi = risolvi(host, std::to_string(porta), scadenza);
    std::string ultimo = "nessun indirizzo";
    Tipo tipo_ultimo = Tipo::connessione;
    for (addrinfo* a = indirizzi; a != nullptr; a = a->ai_next) {
        const int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            ultimo = testo_errno(errno);
            continue;
        }
        {
            // Set before connect() so that interrompi can end a pending attempt. The inner scope
            // releases the mutex again because chiudi locks it too, and std::mutex is not
            // recursive.
            const std::lock_guard lock(mutex_fd_);
            fd_ = fd;
        }
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
            ultimo = testo_errno(errno);
            chiudi();
            continue;
        }
        if (!attendi(true, scadenza)) {
            ultimo = "connessione non riuscita entro il tempo limite";
            tipo_ultimo = Tipo::timeout;
            chiudi();
            continue;
        }
        // Writable means that the attempt has ended, not that it succeeded: SO_ERROR holds the
        // outcome, for example ECONNREFUSED.
        int err = 0;
        socklen_t lunghezza = sizeof err;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &lunghezza);
        if (err != 0) {
            ultimo = testo_errno(err);
            chiudi();
            continue;
        }
        // Small commands go out without waiting for Nagle's algorithm, and keep-alive probes can
        // reveal a peer that vanished during a quiet spell.
        const int uno = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
        ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &uno, sizeof uno);
        ::freeaddrinfo(indirizzi);
        return;
    }
    ::freeaddrinfo(indirizzi);
    errore(tipo_ultimo, "connessione a Redis fallita: " + ultimo);
}

void TrasportoRedis::stretta_tls(const std::string& host, const std::string& file_ca,
                                 Scadenza scadenza) {
    ctx_ = SSL_CTX_new(TLS_client_method());
    if (ctx_ == nullptr) {
        errore(Tipo::connessione, "TLS non disponibile: " + errore_openssl());
    }
    SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
    // This makes the handshake fail on an untrusted chain, but it does not compare names; the
    // expected host is set on ssl_ below.
    SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
    const int caricato = file_ca.empty()
                             ? SSL_CTX_set_default_verify_paths(ctx_)
                             : SSL_CTX_load_verify_locations(ctx_, file_ca.c_str(), nullptr);
    if (caricato != 1) {
        errore(Tipo::connessione, "certificati di fiducia non caricati: " + errore_openssl());
    }
    ssl_ = SSL_new(ctx_);
    if (ssl_ == nullptr) {
        errore(Tipo::connessione, "TLS non disponibile: " + errore_openssl());
    }
    // An address is matched against the certificate's IP entries and a name against its DNS names.
    // SNI is sent for names alone, as it does not allow literal addresses.
    if (e_indirizzo_ip(host)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), host.c_str());
    } else {
        SSL_set_tlsext_host_name(ssl_, host.c_str());
        SSL_set1_host(ssl_, host.c_str());
    }
    // SSL_set_fd does not take ownership: SSL_free leaves the descriptor open, and chiudi closes
    // it.
    SSL_set_fd(ssl_, fd_);
    for (;;) {
        const int rc = SSL_connect(ssl_);
        if (rc == 1) {
            break;
        }
        const int e = SSL_get_error(ssl_, rc);
        if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
            if (!attendi(e == SSL_ERROR_WANT_WRITE, scadenza)) {
                errore(Tipo::timeout, "stretta di mano TLS non conclusa entro il tempo limite");
            }
            continue;
        }
        // A rejected certificate surfaces as a general handshake failure, so the verify result is
        // looked at first for the precise cause.
        const long verifica = SSL_get_verify_result(ssl_);
        if (verifica != X509_V_OK) {
            ERR_clear_error();
            errore(Tipo::connessione, std::string("certificato del server non valido: ") +
                                          X509_verify_cert_error_string(verifica));
        }
        errore(Tipo::connessione, "stretta di mano TLS fallita: " + errore_openssl());
    }
}

void TrasportoRedis::scrivi(std::string_view dati, Scadenza scadenza) {
    if (fd_ < 0) {
        errore(Tipo::connessione, "connessione chiusa");
    }
    // dati shrinks by what was accepted: if send() takes 60 of 100 bytes, the next pass offers the
    // last 40. A time-out can therefore leave half a command on the wire, after which the stream
    // cannot carry a new one.
    while (!dati.empty()) {
        if (ssl_ != nullptr) {
            const int n = SSL_write(ssl_, dati.data(), static_cast<int>(dati.size()));
            if (n > 0) {
                dati.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            const int e = SSL_get_error(ssl_, n);
            // OpenSSL wants the same data on a retry, so dati stays untouched here. TLS may have
            // to read before it can write, hence the wait follows its answer and not the direction
            // of the call.
            if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
                if (!attendi(e == SSL_ERROR_WANT_WRITE, scadenza)) {
                    errore(Tipo::timeout, "invio a Redis non concluso entro il tempo limite");
                }
                continue;
            }
            errore(Tipo::connessione, "invio a Redis fallito: " + errore_openssl());
        }
        const ssize_t n = ::send(fd_, dati.data(), dati.size(), MSG_NOSIGNAL);
        if (n > 0) {
            dati.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (!attendi(true, scadenza)) {
                errore(Tipo::timeout, "invio a Redis non concluso entro il tempo limite");
            }
            continue;
        }
        errore(Tipo::connessione, "invio a Redis fallito: " + testo_errno(errno));
    }
}

// Returns as soon as some bytes are there, perhaps fewer than dimensione, so the caller must put
// replies together. dimensione must be above 0: recv() with length 0 also returns 0, which is
// taken for a closed connection below.
std::size_t TrasportoRedis::leggi(char* buffer, std::size_t dimensione, Scadenza scadenza) {
    if (fd_ < 0) {
        errore(Tipo::connessione, "connessione chiusa");
    }
    for (;;) {
        // Reading comes before waiting because OpenSSL may hold decrypted bytes that poll() on the
        // socket knows nothing about.
        if (ssl_ != nullptr) {
            const int n = SSL_read(ssl_, buffer, static_cast<int>(dimensione));
            if (n > 0) {
                return static_cast<std::size_t>(n);
            }
            const int e = SSL_get_error(ssl_, n);
            if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
                if (!attendi(e == SSL_ERROR_WANT_WRITE, scadenza)) {
                    errore(Tipo::timeout, "risposta di Redis non arrivata entro il tempo limite");
                }
                continue;
            }
            if (e == SSL_ERROR_ZERO_RETURN) {
                errore(Tipo::connessione, "connessione chiusa dal server");
            }
            errore(Tipo::connessione, "lettura da Redis fallita: " + errore_openssl());
        }
        const ssize_t n = ::recv(fd_, buffer, dimensione, 0);
        if (n > 0) {
            return static_cast<std::size_t>(n);
        }
        if (n == 0) {
            errore(Tipo::connessione, "connessione chiusa dal server");
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            if (!attendi(false, scadenza)) {
                errore(Tipo::timeout, "risposta di Redis non arrivata entro il tempo limite");
            }
            continue;
        }
        errore(Tipo::connessione, "lettura da Redis fallita: " + testo_errno(errno));
    }
}

// Can be called repeatedly and on a half-built connection, as each handle is tested and reset. The
// lock covers close() and the reset together, so interrompi cannot shut down a number that the
// system has already given to another file.
void TrasportoRedis::chiudi() {
    if (ssl_ != nullptr) {
        SSL_free(ssl_);
        ssl_ = nullptr;
    }
    if (ctx_ != nullptr) {
        SSL_CTX_free(ctx_);
        ctx_ = nullptr;
    }
    const std::lock_guard lock(mutex_fd_);
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

// Uses shutdown() and not close(), so the descriptor stays reserved while another thread is still
// using it. Its blocked poll() returns, and chiudi releases the descriptor later.
void TrasportoRedis::interrompi() {
    const std::lock_guard lock(mutex_fd_);
    if (fd_ >= 0) {
        ::shutdown(fd_, SHUT_RDWR);
    }
}

} // namespace quillmere::feed
