/*
 * Changes the ACL users of a Redis server through short batches of commands. The public methods
 * only build argument lists; esegui opens a fresh connection, authenticates, sends the batch in
 * order, stops at the first failure and by default finishes with ACL SAVE. Batches share the
 * server's address and a mutex that keeps them apart, which the run_id probe skips. A failure
 * comes back as false or nullopt, with its text in errore.
 */
#include "admin_redis.h"

#include <cerrno>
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

// Passes a pointer and a length per argument, so a blank or a quote inside a name or password
// cannot split it. The pointers refer to argomenti, which has to stay unchanged until the call
// returns. A null result means the connection itself failed and c->err is set; a refusal by Redis
// is a non-null reply of type REDIS_REPLY_ERROR, so callers check both.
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

// Redis applies SETUSER rules from left to right, so the resets and -@all must stand before the
// grants or they would wipe them. With them in front, running this on an existing user ends in the
// same rights as on a new one. Passwords change only through testa; %R~ grants reading of a key,
// not writing.
std::vector<std::string> permessi_sessione(const std::string& nome,
                                           std::vector<std::string> testa) {
    std::vector<std::string> c{"ACL", "SETUSER", nome};
    c.insert(c.end(), testa.begin(), testa.end());
    for (const char* p :
         {"resetkeys", "resetchannels", "%R~surebet:attive", "%R~surebet:eventi", "-@all", "+ping",
          "+hgetall", "+hget", "+hlen", "+xread", "+xrevrange", "+xrange", "+xlen"}) {
        c.emplace_back(p);
    }
    return c;
}

// The password hashes of `ACL GETUSER`, oldest first.
std::vector<std::string> password_in(const redisReply* r) {
    std::vector<std::string> hash;
    if (r == nullptr || r->type != REDIS_REPLY_ARRAY) {
        return hash;
    }
    // The reply is a flat list of field name, value, field name, value, hence the step of two;
    // testing i + 1 keeps an unpaired last element from being read out of range.
    for (size_t i = 0; i + 1 < r->elements; i += 2) {
        const redisReply* k = r->element[i];
        const redisReply* v = r->element[i + 1];
        if (k->type == REDIS_REPLY_STRING && std::string_view(k->str, k->len) == "passwords" &&
            v->type == REDIS_REPLY_ARRAY) {
            for (size_t j = 0; j < v->elements; ++j) {
                if (v->element[j]->type == REDIS_REPLY_STRING) {
                    hash.emplace_back(v->element[j]->str, v->element[j]->len);
                }
            }
        }
    }
    return hash;
}

// Writes the users to the server's ACL file, where it has one, so that the sessions' users
// survive a restart of Redis; a server without the file refuses, and that is fine.
void salva_acl(redisContext* c) {
    const Risposta r = comando(c, {"ACL", "SAVE"});
    (void)r;
}

// errno still has to be that of the failed command, so ask this before making another call that
// could change it.
bool e_timeout(const redisContext* c) {
    return c->err == REDIS_ERR_IO &&
           (errno == EAGAIN || errno == EWOULDBLOCK || errno == ETIMEDOUT);
}

} // namespace

AdminRedis::AdminRedis(IndirizzoRedis indirizzo)
    : indirizzo_(std::move(indirizzo)) {}

bool AdminRedis::esegui(const std::vector<std::vector<std::string>>& comandi, std::string& errore,
                        Esecuzione come) {
    // The probe of the server's identity goes on its own: a server that does not answer must
    // not hold up the sign-ins behind it.
    std::unique_lock lock(mutex_, std::defer_lock);
    // The lock is taken before connecting and held until return, so a batch such as SETUSER
    // followed by GETUSER is not mixed with another serialised one.
    if (come.serializza) {
        lock.lock();
    }
    // The limit applies to the connection attempt and then to each wait on the socket, not to the
    // batch as a whole.
    const timeval attesa{5, 0};
    std::unique_ptr<redisContext, ChiudiContesto> c(
        redisConnectWithTimeout(indirizzo_.host.c_str(), indirizzo_.porta, attesa));
    if (!c || c->err) {
        errore = c ? std::string("connessione a Redis non riuscita: ") + c->errstr
                   : std::string("connessione a Redis non riuscita");
        return false;
    }
    redisSetTimeout(c.get(), attesa);
    // Without a configured password no AUTH is sent and the commands run as the server's default
    // user. With a password but no user name, AUTH takes its one-argument form.
    if (!indirizzo_.password.empty()) {
        std::vector<std::string> auth{"AUTH"};
        if (!indirizzo_.utente.empty()) {
            auth.push_back(indirizzo_.utente);
        }
        auth.push_back(indirizzo_.password);
        // A refused AUTH would leave the default user: never go on with it.
        const Risposta r = comando(c.get(), auth);
        if (!r) {
            errore = e_timeout(c.get())
                         ? std::string("Redis non ha risposto all'autenticazione entro il tempo")
                         : std::string("autenticazione su Redis interrotta: ") + c->errstr;
            return false;
        }
        if (r->type == REDIS_REPLY_ERROR) {
            errore = "autenticazione su Redis rifiutata";
            return false;
        }
    }
    // The batch is no transaction: when the third command fails, the first two stay applied, the
    // rest are not sent and ACL SAVE is skipped.
    for (const auto& argomenti : comandi) {
        const Risposta r = comando(c.get(), argomenti);
        if (!r) {
            errore = e_timeout(c.get()) ? std::string("Redis non ha risposto entro il tempo")
                                        : std::string("Redis non risponde: ") + c->errstr;
            return false;
        }
        if (r->type == REDIS_REPLY_ERROR) {
            errore = std::string("Redis: ") + std::string(r->str, r->len);
            return false;
        }
        if (come.password_attuali && argomenti.size() > 1 && argomenti[1] == "GETUSER") {
            *come.password_attuali = password_in(r.get());
        }
        // Only bulk strings are collected, such as the text of INFO; the OK status of a SETUSER
        // and the array of a GETUSER are passed over.
        if (come.risposte && r->type == REDIS_REPLY_STRING) {
            come.risposte->emplace_back(r->str, r->len);
        }
    }
    if (come.salva) {
        salva_acl(c.get());
    }
    return true;
}

bool AdminRedis::crea_utente_sessione(const std::string& nome, const std::string& password,
                                      std::string& errore) {
    // The reset comes first because it drops the passwords of an existing user of that name and
    // also disables it; on and the new password must therefore follow.
    return esegui({permessi_sessione(nome, {"reset", "on", ">" + password})}, errore);
}

bool AdminRedis::aggiungi_password_sessione(const std::string& nome, const std::string& password,
                                            const std::vector<std::string>& hash_noti,
                                            std::vector<std::string>& hash_tenuti,
                                            std::string& errore) {
    // Redis adds a hash it already holds only once, so the known ones keep their place.
    std::vector<std::string> testa{"on"};
    for (const auto& h : hash_noti) {
        testa.push_back("#" + h);
    }
    testa.push_back(">" + password);
    std::vector<std::string> hash;
    // There is no reset in this batch, so passwords already in force remain. GETUSER runs after
    // SETUSER on the same connection and thus lists the new hash too.
    if (!esegui({permessi_sessione(nome, testa), {"ACL", "GETUSER", nome}}, errore,
                Esecuzione{&hash})) {
        return false;
    }
    if (hash.size() <= PASSWORD_PER_SESSIONE) {
        hash_tenuti = std::move(hash);
        return true;
    }
    // With a limit of 4 and 5 hashes returned, via is 1: hash[0], the oldest, is removed with the
    // ! rule and hash[1] to hash[4] are reported as kept. hash_tenuti is written only on success.
    const std::size_t via = hash.size() - PASSWORD_PER_SESSIONE;
    std::vector<std::string> togli{"ACL", "SETUSER", nome};
    for (std::size_t i = 0; i < via; ++i) {
        togli.push_back("!" + hash[i]);
    }
    if (!esegui({togli}, errore)) {
        return false;
    }
    hash_tenuti.assign(hash.begin() + static_cast<std::ptrdiff_t>(via), hash.end());
    return true;
}

bool AdminRedis::ricrea_utenti_sessione(const std::vector<UtenteDaRicreare>& utenti,
                                        std::string& errore) {
    std::vector<std::vector<std::string>> comandi;
    for (const auto& u : utenti) {
        std::vector<std::string> testa{"on"};
        for (const auto& h : u.hash) {
            testa.push_back("#" + h);
        }
        comandi.push_back(permessi_sessione(u.nome, testa));
    }
    // An empty list succeeds without opening a connection.
    return comandi.empty() || esegui(comandi, errore);
}

std::optional<std::string> AdminRedis::id_esecuzione(std::string& errore) {
    std::vector<std::string> risposte;
    // A probe changes no user, so it asks for neither ACL SAVE nor the mutex.
    if (!esegui({{"INFO", "server"}}, errore, Esecuzione{nullptr, &risposte, false, false})) {
        return std::nullopt;
    }
    constexpr std::string_view chiave = "run_id:";
    const std::string testo = risposte.empty() ? std::string() : risposte.front();
    const auto inizio = testo.find(chiave);
    if (inizio == std::string::npos) {
        errore = "Redis non indica il proprio run_id";
        return std::nullopt;
    }
    // If the key is found at 40, the value starts at 47 and runs to the end of its line. Without a
    // line end the count becomes huge and substr stops at the end of the text.
    const auto da = inizio + chiave.size();
    return testo.substr(da, testo.find_first_of("\r\n", da) - da);
}

bool AdminRedis::elimina_utente(const std::string& nome, std::string& errore) {
    // DELUSER answers with the number of users deleted, so an unknown name gives the integer 0
    // rather than an error reply, and esegui returns true.
    return esegui({{"ACL", "DELUSER", nome}}, errore);
}

} // namespace quillmere::lab_auth_server
