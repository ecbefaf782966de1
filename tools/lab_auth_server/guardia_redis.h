#pragma once

#include "admin_redis.h"
#include "archivio_auth.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace quillmere::lab_auth_server {

// Watches the Redis server. One that started anew (another run_id) without an ACL file has
// forgotten the sessions' users, so the live sessions' users are given back to it, from the
// password hashes in the database.
class GuardiaRedis final {
public:
    // `mutex_utenti` is held by whoever changes a session's user together with its hashes.
    GuardiaRedis(ArchivioAuth& archivio, AdminRedis& redis, std::mutex& mutex_utenti);

    // One look at the server; at the first answer and after every restart, the users again.
    void controlla(std::int64_t adesso);

private:
    bool ricrea(std::int64_t adesso, std::size_t& ricreati, std::string& errore);
    void segnala_una_volta(const std::string& riga);

    ArchivioAuth& archivio_;
    AdminRedis& redis_;
    std::mutex& mutex_utenti_;
    std::string run_id_; // the server that has the users; empty: none yet
    bool segnalato_ = false;
};

} // namespace quillmere::lab_auth_server
