/*
 * Runs commands over one Redis connection, encoding requests itself and leaving the parsing of
 * replies to the hiredis reader. Single commands and pipelines take the same path: one write, then
 * one receive for each expected reply, all under a single deadline. Replies are matched to
 * commands only by their order, so a failure while sending or receiving closes the connection and
 * discards the reader's state.
 */
#include "feed/client_redis.h"

#include "feed/errore_redis.h"

#include <cstdlib>
#include <hiredis/hiredis.h>
#include <hiredis/read.h>

namespace quillmere::feed {

namespace {

using Tipo = ErroreRedis::Tipo;

// Makes a deep copy, calling itself for nested arrays, so the hiredis reply can be freed straight
// afterwards. Text is copied by length, which keeps embedded zero bytes. Nil and types not listed
// here become `nulla`.
RispostaRedis converti(const redisReply* r) {
    RispostaRedis out;
    switch (r->type) {
    case REDIS_REPLY_STRING:
        out.tipo = RispostaRedis::Tipo::stringa;
        out.testo.assign(r->str, r->len);
        break;
    case REDIS_REPLY_STATUS:
        out.tipo = RispostaRedis::Tipo::stato;
        out.testo.assign(r->str, r->len);
        break;
    case REDIS_REPLY_ERROR:
        out.tipo = RispostaRedis::Tipo::errore;
        out.testo.assign(r->str, r->len);
        break;
    case REDIS_REPLY_INTEGER:
        out.tipo = RispostaRedis::Tipo::intero;
        out.intero = r->integer;
        break;
    case REDIS_REPLY_ARRAY:
        out.tipo = RispostaRedis::Tipo::array;
        out.elementi.reserve(r->elements);
        for (std::size_t i = 0; i < r->elements; ++i) {
            out.elementi.push_back(converti(r->element[i]));
        }
        break;
    default:
        out.tipo = RispostaRedis::Tipo::nulla;
        break;
    }
    return out;
}

// Turns a duration into a fixed point in time, so that successive reads and writes share one
// allowance instead of restarting it.
TrasportoRedis::Scadenza tra(std::chrono::milliseconds ms) {
    return std::chrono::steady_clock::now() + ms;
}

} // namespace

OpzioniRedis opzioni_redis_predefinite() {
    OpzioniRedis o;
    if (const char* ca = std::getenv("QUILLMERE_REDIS_CA"); ca != nullptr) {
        o.file_ca = ca;
    }
    return o;
}

// {"GET", "ab"} becomes *2, $3, GET, $2, ab, each ended by CR LF. Lengths are in bytes, so an
// argument may itself contain line breaks.
std::string codifica_comando(const std::vector<std::string>& argomenti) {
    std::string out = "*" + std::to_string(argomenti.size()) + "\r\n";
    for (const auto& a : argomenti) {
        out += "$" + std::to_string(a.size()) + "\r\n";
        out += a;
        out += "\r\n";
    }
    return out;
}

ClientRedis::ClientRedis(const OpzioniRedis& opzioni)
    : opzioni_(opzioni)
    , lettore_(redisReaderCreate()) {}

ClientRedis::~ClientRedis() {
    trasporto_.chiudi();
    if (lettore_ != nullptr) {
        redisReaderFree(lettore_);
    }
}

std::unique_ptr<ClientRedis> ClientRedis::apri(const UrlRedis& url, const OpzioniRedis& opzioni) {
    std::unique_ptr<ClientRedis> c(new ClientRedis(opzioni));
    if (c->lettore_ == nullptr) {
        throw ErroreRedis(Tipo::connessione, "memoria esaurita");
    }
    c->trasporto_.connetti(url.host, url.porta, url.tls, opzioni.file_ca,
                           tra(opzioni.timeout_connessione));
    if (url.password || !url.utente.empty()) {
        std::vector<std::string> auth{"AUTH"};
        if (!url.utente.empty()) {
            auth.push_back(url.utente);
        }
        // A user name without a password still sends an empty one, since AUTH with a single
        // argument would take the name as the password.
        auth.push_back(url.password.value_or(std::string()));
        RispostaRedis r;
        // Uses the send and receive steps directly because `comando` would throw a refusal as type
        // `risposta`, while here it must become `autenticazione`.
        try {
            c->invia({auth}, tra(opzioni.timeout_socket));
            r = c->ricevi(tra(opzioni.timeout_socket));
        } catch (...) {
            c->chiudi();
            throw;
        }
        if (r.e_errore()) {
            // A refused AUTH leaves the connection working as the default user: drop it.
            c->chiudi();
            throw ErroreRedis(Tipo::autenticazione, r.testo);
        }
    }
    // A new connection starts on database 0, so only another number needs SELECT. If it is
    // refused, the exception destroys the client, which closes the connection.
    if (url.database != 0) {
        c->comando({"SELECT", std::to_string(url.database)});
    }
    return c;
}

// The reader is replaced along with the connection: it may hold part of a reply, which would
// corrupt the parsing of whatever came next.
void ClientRedis::chiudi() {
    trasporto_.chiudi();
    if (lettore_ != nullptr) {
        redisReaderFree(lettore_);
        lettore_ = redisReaderCreate();
    }
}

// Joins all the commands into one buffer and writes it once. After a failed write the server may
// have received only part of a command, so the connection can't be used further.
void ClientRedis::invia(const std::vector<std::vector<std::string>>& comandi,
                        TrasportoRedis::Scadenza s) {
    std::string dati;
    for (const auto& c : comandi) {
        dati += codifica_comando(c);
    }
    try {
        trasporto_.scrivi(dati, s);
    } catch (...) {
        chiudi();
        throw;
    }
}

// Returns exactly one reply. The reader is asked before the socket, because an earlier read may
// already have brought in several replies of a pipeline; reading first could then wait for bytes
// that never come.
RispostaRedis ClientRedis::ricevi(TrasportoRedis::Scadenza scadenza) {
    try {
        for (;;) {
            void* risposta = nullptr;
            if (redisReaderGetReply(lettore_, &risposta) != REDIS_OK) {
                throw ErroreRedis(Tipo::connessione,
                                  std::string("risposta di Redis non leggibile: ") +
                                      lettore_->errstr);
            }
            // A null reply with REDIS_OK means the buffered bytes don't yet form a whole reply, so
            // the loop reads more and tries again.
            if (risposta != nullptr) {
                RispostaRedis r = converti(static_cast<redisReply*>(risposta));
                freeReplyObject(risposta);
                return r;
            }
            char buffer[16384];
            const std::size_t n = trasporto_.leggi(buffer, sizeof buffer, scadenza);
            if (redisReaderFeed(lettore_, buffer, n) != REDIS_OK) {
                throw ErroreRedis(Tipo::connessione, "memoria esaurita");
            }
        }
    } catch (...) {
        chiudi();
        throw;
    }
}

RispostaRedis ClientRedis::comando(const std::vector<std::string>& argomenti) {
    return comando(argomenti, opzioni_.timeout_socket);
}

RispostaRedis ClientRedis::comando(const std::vector<std::string>& argomenti,
                                   std::chrono::milliseconds timeout) {
    const auto scadenza = tra(timeout);
    invia({argomenti}, scadenza);
    RispostaRedis r = ricevi(scadenza);
    // An error reply has been read in full, so the connection is still in step and stays open for
    // the next command.
    if (r.e_errore()) {
        throw ErroreRedis(Tipo::risposta, r.testo);
    }
    return r;
}

std::vector<RispostaRedis>
ClientRedis::pipeline(const std::vector<std::vector<std::string>>& comandi) {
    const auto scadenza = tra(opzioni_.timeout_socket);
    invia(comandi, scadenza);
    std::vector<RispostaRedis> risposte;
    risposte.reserve(comandi.size());
    // Every command sent must have its reply taken here; one left unread would be returned as the
    // answer to the next command.
    for (std::size_t i = 0; i < comandi.size(); ++i) {
        risposte.push_back(ricevi(scadenza));
    }
    return risposte;
}

} // namespace quillmere::feed
