#pragma once

#include <stdexcept>
#include <string>

namespace quillmere::account {

// A failure of the automatic update; its text is shown to the user as it is.
class ErroreAggiornamento final : public std::runtime_error {
public:
    explicit ErroreAggiornamento(const std::string& testo)
        : std::runtime_error(testo) {}
};

} // namespace quillmere::account
