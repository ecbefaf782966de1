#pragma once

#include <stdexcept>
#include <string>

namespace quillmere::feed {

// A failure talking to Redis. Its text never holds the URL or the password.
class ErroreRedis final : public std::runtime_error {
public:
    enum class Tipo {
        connessione,    // cannot connect, connection lost or closed, protocol error
        timeout,        // no answer in time
        risposta,       // the server answered with an error reply
        autenticazione, // AUTH refused: the connection has been closed
    };

    ErroreRedis(Tipo tipo, const std::string& messaggio)
        : std::runtime_error(messaggio)
        , tipo_(tipo) {}

    Tipo tipo() const { return tipo_; }

    // The error's type name, as it appears before its message in the checks on credentials.
    const char* nome_tipo() const {
        switch (tipo_) {
        case Tipo::connessione:
            return "ConnectionError";
        case Tipo::timeout:
            return "TimeoutError";
        case Tipo::risposta:
            return "ResponseError";
        case Tipo::autenticazione:
            return "AuthenticationError";
        }
        return "RedisError";
    }

private:
    Tipo tipo_;
};

} // namespace quillmere::feed
