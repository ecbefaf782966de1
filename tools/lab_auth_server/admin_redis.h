#pragma once

#include "indirizzo_redis.h"

#include <mutex>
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
    // earlier keep theirs, up to the PASSWORD_PER_SESSIONE most recent.
    bool aggiungi_password_sessione(const std::string& nome, const std::string& password,
                                    std::string& errore);
    // Deletes the user (and thereby its connections); a missing user counts as deleted.
    bool elimina_utente(const std::string& nome, std::string& errore);

private:
    // Runs the commands in order on one authenticated connection; with `password_attuali`, the
    // password hashes that an ACL GETUSER among them returned.
    bool esegui(const std::vector<std::vector<std::string>>& comandi, std::string& errore,
                std::vector<std::string>* password_attuali = nullptr);

    IndirizzoRedis indirizzo_;
    std::mutex mutex_;
};

} // namespace quillmere::lab_auth_server
