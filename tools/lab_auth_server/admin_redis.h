#pragma once

#include "indirizzo_redis.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::lab_auth_server {

// The administrative connection that creates and deletes the Redis users of the sessions.
// One short connection per operation: the server is local and operations are rare.
class AdminRedis final {
public:
    static constexpr std::size_t PASSWORD_PER_SESSIONE = 4;

    explicit AdminRedis(IndirizzoRedis indirizzo);

    // A user that may only ping and read the two surebet keys; its password replaced.
    bool crea_utente_sessione(const std::string& nome, const std::string& password,
                              std::string& errore);
    // The same user with one more password: copies of the program that restored the session
    // earlier keep theirs, up to the PASSWORD_PER_SESSIONE most recent. `hash_noti` (SHA-256
    // of the earlier ones) are given back to a user that a restart of Redis forgot.
    // `hash_tenuti`: the hashes the user accepts afterwards, oldest first.
    bool aggiungi_password_sessione(const std::string& nome, const std::string& password,
                                    const std::vector<std::string>& hash_noti,
                                    std::vector<std::string>& hash_tenuti, std::string& errore);

    struct UtenteDaRicreare {
        std::string nome;
        std::vector<std::string> hash;
    };
    // Gives the users back their password hashes and the session rights, leaving whatever
    // else they accept: for a server that lost them in a restart.
    bool ricrea_utenti_sessione(const std::vector<UtenteDaRicreare>& utenti, std::string& errore);

    // The server's `run_id`: it changes at every start of redis-server.
    std::optional<std::string> id_esecuzione(std::string& errore);
    // Deletes the user (and thereby its connections); a missing user counts as deleted.
    bool elimina_utente(const std::string& nome, std::string& errore);

private:
    // Runs the commands in order on one authenticated connection; with `password_attuali`, the
    // password hashes that an ACL GETUSER among them returned.
    // `risposte`, when given, receives the text of each reply that is a bulk string.
    struct Esecuzione {
        std::vector<std::string>* password_attuali = nullptr;
        std::vector<std::string>* risposte = nullptr;
        bool salva = true;      // ACL SAVE afterwards
        bool serializza = true; // one at a time with the other operations
    };
    bool esegui(const std::vector<std::vector<std::string>>& comandi, std::string& errore,
                Esecuzione come);
    bool esegui(const std::vector<std::vector<std::string>>& comandi, std::string& errore) {
        return esegui(comandi, errore, Esecuzione{});
    }

    IndirizzoRedis indirizzo_;
    std::mutex mutex_;
};

} // namespace quillmere::lab_auth_server
