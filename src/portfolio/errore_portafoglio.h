#pragma once

#include <stdexcept>
#include <string>

namespace quillmere::portfolio {

// A change the portfolio rules refuse. what() is the Italian text that windows show as it is;
// it is thrown before the document changes.
class ErrorePortafoglio final : public std::runtime_error {
public:
    explicit ErrorePortafoglio(const std::string& messaggio)
        : std::runtime_error(messaggio) {}
};

// The portfolio file could not be written; the previous file is still in place. `motivo`:
// what the system said, in the user's words ("spazio su disco esaurito"), when it said it.
class ErroreFilePortafoglio final : public std::runtime_error {
public:
    explicit ErroreFilePortafoglio(const std::string& messaggio, std::string motivo = {})
        : std::runtime_error(messaggio)
        , motivo_(std::move(motivo)) {}

    const std::string& motivo() const { return motivo_; }

private:
    std::string motivo_;
};

} // namespace quillmere::portfolio
