#pragma once

#include <cstdint>

#include <QByteArray>
#include <QString>

namespace quillmere::test {

// Readiness checks that prove the server on the port is the test's own: a stranger that
// took the port a moment after it was free answers neither.

// AUTH with the test's own user and password, then PING: true on +OK and +PONG. With
// `ca_tls` the connection is TLS to "localhost", verified with that CA file.
bool redis_nostro_risponde(std::uint16_t porta, const QByteArray& utente,
                           const QByteArray& password, const QString& ca_tls = {},
                           int attesa_ms = 500);

// GET `percorso` on 127.0.0.1: true when the answer's body carries `marcatore`.
bool http_nostro_risponde(std::uint16_t porta, const QByteArray& percorso,
                          const QByteArray& marcatore, int attesa_ms = 500);

// Random lower-case hexadecimal text, for a password or a marker of the test's own.
QByteArray segreto_casuale();

} // namespace quillmere::test
