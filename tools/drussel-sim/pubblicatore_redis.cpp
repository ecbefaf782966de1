/*
 * Sends command lists to Redis and keeps trying through outages. invia runs the pipeline over
 * client_; when the connection drops it empties client_, and riconnetti opens a new one and
 * replays the hash commands before it is used. Transient error replies lead to a pause and another
 * try. A stop request ends the loops, while refused credentials are thrown to the caller.
 */
#include "pubblicatore_redis.h"

#include "feed/errore_redis.h"

#include <thread>

namespace quillmere::sim {

namespace {

// With position 0 rfind can match only at the start, so the rest of the text is not searched.
bool inizia_con(const std::string& testo, const char* prefisso) {
    return testo.rfind(prefisso, 0) == 0;
}

bool qualche_passeggero(const std::vector<feed::RispostaRedis>& risposte) {
    for (const auto& r : risposte) {
        if (errore_passeggero(r)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool errore_passeggero(const feed::RispostaRedis& r) {
    return r.e_errore() && (inizia_con(r.testo, "LOADING") || inizia_con(r.testo, "BUSY") ||
                            inizia_con(r.testo, "TRYAGAIN"));
}

PubblicatoreRedis::PubblicatoreRedis(feed::UrlRedis url, feed::OpzioniRedis opzioni,
                                     Impostazioni impostazioni)
    : url_(std::move(url))
    , opzioni_(std::move(opzioni))
    , imp_(std::move(impostazioni)) {}

PubblicatoreRedis::~PubblicatoreRedis() = default;

feed::ClientRedis& PubblicatoreRedis::apri() {
    client_ = feed::ClientRedis::apri(url_, opzioni_);
    return *client_;
}

// Sleeps in 20 ms slices, so a stop request is noticed well before the full pause (1000 ms by
// default) is over.
void PubblicatoreRedis::pausa() const {
    const auto fine = std::chrono::steady_clock::now() + imp_.pausa;
    while (std::chrono::steady_clock::now() < fine && !(imp_.fermato && imp_.fermato())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool PubblicatoreRedis::riconnetti() {
    client_.reset();
    bool detto = false;
    while (!(imp_.fermato && imp_.fermato())) {
        try {
            auto nuovo = feed::ClientRedis::apri(url_, opzioni_);
            const Comandi hash = imp_.ripristino_hash ? imp_.ripristino_hash() : Comandi{};
            // The new connection becomes client_ only after the hash is back; a transient reply
            // drops it and the loop tries again after the pause.
            if (hash.empty() || !qualche_passeggero(nuovo->pipeline(hash))) {
                client_ = std::move(nuovo);
                imp_.log("Redis di nuovo raggiungibile: hash delle surebet attive ripristinato, "
                         "riprendo a pubblicare.");
                return true;
            }
        } catch (const feed::ErroreRedis& e) {
            if (e.tipo() == feed::ErroreRedis::Tipo::autenticazione) {
                throw;
            }
            // Logged once per outage rather than at each attempt.
            if (!detto) {
                imp_.log(std::string("Redis non raggiungibile (") + e.what() + "): riprovo.");
                detto = true;
            }
        }
        pausa();
    }
    return false;
}

std::optional<std::vector<feed::RispostaRedis>> PubblicatoreRedis::invia(const Comandi& comandi) {
    for (;;) {
        if (imp_.fermato && imp_.fermato()) {
            return std::nullopt;
        }
        if (!client_ && !riconnetti()) {
            return std::nullopt;
        }
        try {
            auto risposte = client_->pipeline(comandi);
            if (!qualche_passeggero(risposte)) {
                return risposte;
            }
            // Still loading, say: the transaction did nothing; the same commands again soon.
            pausa();
        } catch (const feed::ErroreRedis& e) {
            if (e.tipo() == feed::ErroreRedis::Tipo::autenticazione) {
                throw;
            }
            imp_.log(std::string("connessione a Redis persa (") + e.what() + ").");
            // An empty client_ sends the next round through riconnetti; the same commands then go
            // out again.
            client_.reset();
        }
    }
}

} // namespace quillmere::sim
