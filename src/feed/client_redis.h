#pragma once

#include "feed/risposta_redis.h"
#include "feed/trasporto_redis.h"
#include "feed/url_redis.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

struct redisReader;

namespace quillmere::feed {

struct OpzioniRedis {
    std::chrono::milliseconds timeout_connessione{5000};
    std::chrono::milliseconds timeout_socket{10000};
    // Trusted certificates for rediss:// (PEM); empty: the system store.
    std::string file_ca;
};

// The options in force when nothing else is said: the time-outs above and, for TLS, the
// certificate file named by QUILLMERE_REDIS_CA when set.
OpzioniRedis opzioni_redis_predefinite();

// One connection to a Redis server, used from one thread at a time (only `interrompi` may
// come from another). Transport failures and time-outs close it; error replies throw
// ErroreRedis of type `risposta` and leave it open.
class ClientRedis final {
public:
    // Connects, then AUTH (user and password of the URL) and SELECT when the URL asks.
    // A refused AUTH closes the connection and throws an ErroreRedis of type
    // `autenticazione`: the client never goes on as the default user.
    static std::unique_ptr<ClientRedis> apri(const UrlRedis& url, const OpzioniRedis& opzioni);

    ~ClientRedis();
    ClientRedis(const ClientRedis&) = delete;
    ClientRedis& operator=(const ClientRedis&) = delete;

    // Sends one command and waits for its reply within the socket time-out (or `timeout`).
    RispostaRedis comando(const std::vector<std::string>& argomenti);
    RispostaRedis comando(const std::vector<std::string>& argomenti,
                          std::chrono::milliseconds timeout);
    // Sends every command at once and returns their replies in order, error replies included.
    std::vector<RispostaRedis> pipeline(const std::vector<std::vector<std::string>>& comandi);

    bool aperto() const { return trasporto_.aperto(); }
    void chiudi();
    // From another thread: wakes a blocked command, which then fails.
    void interrompi() { trasporto_.interrompi(); }

private:
    explicit ClientRedis(const OpzioniRedis& opzioni);
    void invia(const std::vector<std::vector<std::string>>& comandi, TrasportoRedis::Scadenza s);
    RispostaRedis ricevi(TrasportoRedis::Scadenza scadenza);

    OpzioniRedis opzioni_;
    TrasportoRedis trasporto_;
    redisReader* lettore_ = nullptr;
};

// Text of the RESP encoding of one command.
std::string codifica_comando(const std::vector<std::string>& argomenti);

} // namespace quillmere::feed
