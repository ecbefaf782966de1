#pragma once

#include "feed/client_redis.h"
#include "feed/risposta_redis.h"
#include "feed/url_redis.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::sim {

using Comandi = std::vector<std::vector<std::string>>;

// The simulator's connection to Redis. When the server goes away it waits for it and
// reconnects, first giving the snapshot hash back (a server that started anew has lost it),
// then sending again what had not gone through.
class PubblicatoreRedis final {
public:
    struct Impostazioni {
        std::chrono::milliseconds pausa{1000}; // between attempts to reconnect
        std::function<bool()> fermato;         // a stop request ends the waiting
        std::function<void(const std::string&)> log;
        // The commands that make the hash what it should be now.
        std::function<Comandi()> ripristino_hash;
    };

    PubblicatoreRedis(feed::UrlRedis url, feed::OpzioniRedis opzioni, Impostazioni impostazioni);
    ~PubblicatoreRedis();
    PubblicatoreRedis(const PubblicatoreRedis&) = delete;
    PubblicatoreRedis& operator=(const PubblicatoreRedis&) = delete;

    // The first connection; its failure (ErroreRedis) is the caller's.
    feed::ClientRedis& apri();

    // The replies of the commands, sent as one pipeline until they go through. Nothing when
    // stopped meanwhile. Refused credentials throw (ErroreRedis of type `autenticazione`).
    std::optional<std::vector<feed::RispostaRedis>> invia(const Comandi& comandi);

private:
    // False when stopped before the server came back.
    bool riconnetti();
    void pausa() const;

    feed::UrlRedis url_;
    feed::OpzioniRedis opzioni_;
    Impostazioni imp_;
    std::unique_ptr<feed::ClientRedis> client_;
};

// True for an error reply that passes with time, such as a server still loading its data.
bool errore_passeggero(const feed::RispostaRedis& risposta);

} // namespace quillmere::sim
