#include "admin_redis.h"

#include <hiredis/hiredis.h>
#include <memory>

namespace quillmere::lab_auth_server {

namespace {

struct ChiudiContesto {
    void operator()(redisContext* c) const { redisFree(c); }
};
struct LiberaRisposta {
    void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Risposta = std::unique_ptr<redisReply, LiberaRisposta>;

Risposta comando(redisContext* c, const std::vector<std::string>& argomenti) {
    std::vector<const char*> argv;
    std::vector<size_t> lunghezze;
    for (const auto& a : argomenti) {
        argv.push_back(a.data());
        lunghezze.push_back(a.size());
    }
    return Risposta(static_cast<redisReply*>(
        redisCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lunghezze.data())));
}

} // namespace

AdminRedis::AdminRedis(IndirizzoRedis indirizzo)
    : indirizzo_(std::move(indirizzo)) {}

bool AdminRedis::esegui(const std::vector<std::string>& argomenti, std::string& errore) {
    const std::lock_guard lock(mutex_);
    const timeval attesa{5, 0};
    std::unique_ptr<redisContext, ChiudiContesto> c(
        redisConnectWithTimeout(indirizzo_.host.c_str(), indirizzo_.porta, attesa));
    if (!c || c->err) {
        errore = c ? std::string("connessione a Redis non riuscita: ") + c->errstr
                   : std::string("connessione a Redis non riuscita");
        return false;
    }
    redisSetTimeout(c.get(), attesa);
    if (!indirizzo_.password.empty()) {
        std::vector<std::string> auth{"AUTH"};
        if (!indirizzo_.utente.empty()) {
            auth.push_back(indirizzo_.utente);
        }
        auth.push_back(indirizzo_.password);
        // A refused AUTH would leave the default user: never go on with it.
        const Risposta r = comando(c.get(), auth);
        if (!r || r->type == REDIS_REPLY_ERROR) {
            errore = "autenticazione su Redis rifiutata";
            return false;
        }
    }
    const Risposta r = comando(c.get(), argomenti);
    if (!r) {
        errore = std::string("Redis non risponde: ") + (c->err ? c->errstr : "");
        return false;
    }
    if (r->type == REDIS_REPLY_ERROR) {
        errore = std::string("Redis: ") + std::string(r->str, r->len);
        return false;
    }
    return true;
}

bool AdminRedis::crea_utente_sessione(const std::string& nome, const std::string& password,
                                      std::string& errore) {
    return esegui({"ACL", "SETUSER", nome, "reset", "on", ">" + password, "resetchannels",
                   "%R~surebet:attive", "%R~surebet:eventi", "-@all", "+ping", "+hgetall", "+hget",
                   "+hlen", "+xread", "+xrevrange", "+xrange", "+xlen"},
                  errore);
}

bool AdminRedis::elimina_utente(const std::string& nome, std::string& errore) {
    return esegui({"ACL", "DELUSER", nome}, errore);
}

} // namespace quillmere::lab_auth_server
