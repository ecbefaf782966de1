#pragma once

#include <optional>
#include <string>

namespace quillmere::account {

// One signed-in session, held by the main window while it is open.
// The token and the Redis URL are secrets: never log or show them.
struct SessioneAuth {
    std::string email;
    std::string token;
    std::string redis_url;
    std::optional<double> scade_il; // seconds since the Unix epoch, as the service reports it
};

} // namespace quillmere::account
