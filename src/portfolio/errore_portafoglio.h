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

// The portfolio file could not be written; the previous file is still in place.
class ErroreFilePortafoglio final : public std::runtime_error {
public:
    explicit ErroreFilePortafoglio(const std::string& messaggio)
        : std::runtime_error(messaggio) {}
};

} // namespace quillmere::portfolio
