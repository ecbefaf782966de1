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
    explicit AdminRedis(IndirizzoRedis indirizzo);

    // A user that may only ping and read the two surebet keys; its password replaced.
    bool crea_utente_sessione(const std::string& nome, const std::string& password,
                              std::string& errore);
    // Deletes the user (and thereby its connections); a missing user counts as deleted.
    bool elimina_utente(const std::string& nome, std::string& errore);

private:
    bool esegui(const std::vector<std::string>& argomenti, std::string& errore);

    IndirizzoRedis indirizzo_;
    std::mutex mutex_;
};

} // namespace quillmere::lab_auth_server
