#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillmere::lab_auth_server {

// A Redis address "redis://[user[:password]@]host[:port][/db]".
struct IndirizzoRedis {
    std::string utente;
    std::string password;
    std::string host;
    int porta = 6379;
    int db = 0;
    bool db_indicato = false;

    static std::optional<IndirizzoRedis> da_url(std::string_view url);
    // The address with these credentials (percent-encoded), without the ones it held.
    std::string url_con_credenziali(std::string_view nuovo_utente,
                                    std::string_view nuova_password) const;
};

} // namespace quillmere::lab_auth_server
