#include "support/server_ostile.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace quillmere::test {

namespace {

constexpr std::size_t MIB = std::size_t{1} << 20;

// One MiB of zeros deflated after a full flush: the output depends on nothing before it.
std::string deflate_blocco(z_stream& z, const std::string& zeri) {
    std::string uscita(zeri.size(), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeri.data()));
    z.avail_in = static_cast<uInt>(zeri.size());
    z.next_out = reinterpret_cast<Bytef*>(uscita.data());
    z.avail_out = static_cast<uInt>(uscita.size());
    deflate(&z, Z_FULL_FLUSH);
    uscita.resize(uscita.size() - z.avail_out);
    return uscita;
}

} // namespace

std::string gzip_di_zeri(std::size_t n) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const std::string zeri(MIB, '\0');
    std::string flusso = deflate_blocco(z, zeri);
    const std::string ripetuto = deflate_blocco(z, zeri);
    const bool costante = deflate_blocco(z, zeri) == ripetuto;
    deflateEnd(&z);
    if (!costante) {
        return {};
    }
    flusso.reserve(flusso.size() + ripetuto.size() * (n / MIB));
    for (std::size_t i = 1; i < n / MIB; ++i) {
        flusso += ripetuto;
    }
    return flusso;
}

base::Config config_fonti_verso(const std::string& url) {
    base::Config c = base::valori_default();
    for (const char* f :
         {"diretta", "livescore", "fotmob", "sofascore", "aiscore", "futbol24", "scoremer"}) {
        c[std::string("risultati_url_") + f] = url;
        c[std::string("risultati_referer_") + f] = url + "/";
    }
    c["risultati_origin_sofascore"] = url;
    c["risultati_origin_aiscore"] = url;
    c["risultati_token_diretta"] = "SimFsg01";
    c["risultati_url_apisports"] = url;
    c["risultati_url_rapidapi"] = url;
    c["risultati_host_rapidapi"] = "api-football.test";
    return c;
}

ServerOstile::ServerOstile(Modo modo, std::size_t dimensione, std::chrono::milliseconds passo)
    : modo_(modo)
    , dimensione_(dimensione)
    , passo_(passo) {
    ascolto_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in indirizzo{};
    indirizzo.sin_family = AF_INET;
    indirizzo.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(ascolto_, reinterpret_cast<sockaddr*>(&indirizzo), sizeof indirizzo);
    ::listen(ascolto_, 16);
    socklen_t lunghezza = sizeof indirizzo;
    ::getsockname(ascolto_, reinterpret_cast<sockaddr*>(&indirizzo), &lunghezza);
    porta_ = ntohs(indirizzo.sin_port);
    accettatore_ = std::thread([this] { accetta(); });
}

ServerOstile::~ServerOstile() {
    fermo_ = true;
    accettatore_.join();
    ::close(ascolto_);
    const std::lock_guard lock(mutex_);
    for (auto& t : thread_) {
        t.join();
    }
}

void ServerOstile::accetta() {
    while (!fermo_) {
        pollfd p{ascolto_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) {
            continue;
        }
        const int s = ::accept(ascolto_, nullptr, nullptr);
        if (s < 0) {
            continue;
        }
        ++connessioni_;
        const std::lock_guard lock(mutex_);
        thread_.emplace_back([this, s] {
            servi(s);
            ::close(s);
        });
    }
}

bool ServerOstile::scrivi(int socket, const std::string& dati) {
    std::size_t fatto = 0;
    while (fatto < dati.size()) {
        if (fermo_) {
            return false;
        }
        pollfd p{socket, POLLOUT, 0};
        if (::poll(&p, 1, 50) <= 0) {
            continue;
        }
        const ssize_t n = ::send(socket, dati.data() + fatto, dati.size() - fatto, MSG_NOSIGNAL);
        if (n <= 0) {
            ++interrotte_;
            return false;
        }
        fatto += static_cast<std::size_t>(n);
        scritti_ += static_cast<std::size_t>(n);
    }
    return true;
}

bool ServerOstile::attendi_passo(int socket) {
    // Between two bytes the client's hang-up is seen at once: a write would notice it only at
    // the second byte after it, seconds later.
    for (auto atteso = std::chrono::milliseconds(0); atteso < passo_ && !fermo_;
         atteso += std::chrono::milliseconds(10)) {
        pollfd p{socket, POLLIN | POLLRDHUP, 0};
        if (::poll(&p, 1, 10) > 0) {
            char c = 0;
            if ((p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0 ||
                ::recv(socket, &c, 1, MSG_DONTWAIT) == 0) {
                return false;
            }
        }
    }
    return true;
}

void ServerOstile::servi(int socket) {
    // The request itself is read and ignored: every path gets the same answer.
    std::string richiesta;
    char buffer[4096];
    while (richiesta.find("\r\n\r\n") == std::string::npos && !fermo_) {
        pollfd p{socket, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) {
            continue;
        }
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0) {
            // Gone before its request was read: a hang-up all the same.
            ++interrotte_;
            return;
        }
        richiesta.append(buffer, static_cast<std::size_t>(n));
    }
    std::string testa = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
    std::string corpo;
    switch (modo_) {
    case Modo::enorme:
        testa += "Content-Length: " + std::to_string(dimensione_) + "\r\n";
        break;
    case Modo::enorme_senza_lunghezza:
        break;
    case Modo::gzip:
        corpo = gzip_di_zeri(dimensione_);
        testa +=
            "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(corpo.size()) + "\r\n";
        break;
    case Modo::lento:
        testa += "Content-Length: " + std::to_string(dimensione_) + "\r\n";
        corpo.assign(dimensione_, '{');
        break;
    }
    testa += "Content-Type: application/json\r\n\r\n";
    if (modo_ == Modo::lento) {
        for (const char c : testa + corpo) {
            if (!scrivi(socket, std::string(1, c))) {
                return;
            }
            if (!attendi_passo(socket)) {
                ++interrotte_;
                return;
            }
        }
        return;
    }
    if (!scrivi(socket, testa)) {
        return;
    }
    if (modo_ == Modo::gzip) {
        scrivi(socket, corpo);
        return;
    }
    const std::string pezzo(64 * 1024, 'a');
    for (std::size_t fatto = 0; fatto < dimensione_; fatto += pezzo.size()) {
        if (!scrivi(socket, pezzo)) {
            return;
        }
    }
}

} // namespace quillmere::test
