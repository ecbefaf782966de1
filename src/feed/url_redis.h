#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::feed {

// The parts of a Redis URL: redis://[user[:password]@]host[:port][/db] or rediss:// for TLS.
// It carries credentials: never log it, nor these fields.
struct UrlRedis {
    bool tls = false;
    std::string host;
    std::uint16_t porta = 6379;
    std::string utente;
    std::optional<std::string> password;
    int database = 0;
};

// Nothing when the text is not a Redis URL we can open; `errore` then says why without
// repeating the URL.
std::optional<UrlRedis> analizza_url_redis(std::string_view url, std::string* errore = nullptr);

} // namespace quillmere::feed
