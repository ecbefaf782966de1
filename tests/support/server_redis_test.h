#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace quillmere::test {

// Certificate files (PEM) of a server that listens with TLS only.
struct TlsServerTest {
    QString certificato;
    QString chiave;
    QString ca; // for redis-cli's own connections
};

// A private redis-server on 127.0.0.1, in a temporary folder, on a free port. It is ready
// when a user of its own (not the test's clients) passes AUTH and PING; a port taken by
// someone else in the meantime means another port. Stopped (and its folder removed) when
// destroyed.
class ServerRedisTest final {
public:
    // `extra` is passed to redis-server as more command-line options, e.g.
    // {"--requirepass", "segreto"}.
    explicit ServerRedisTest(QStringList extra = {}, std::optional<TlsServerTest> tls = {});
    ~ServerRedisTest();
    ServerRedisTest(const ServerRedisTest&) = delete;
    ServerRedisTest& operator=(const ServerRedisTest&) = delete;

    bool avviato() const { return avviato_; }
    std::uint16_t porta() const { return porta_; }
    QString cartella() const { return dir_.path(); }
    // "redis://127.0.0.1:PORT/0" (no credentials); with TLS "rediss://localhost:PORT/0".
    std::string url() const;

    // Runs redis-cli against the server and returns its standard output.
    QByteArray cli(const QStringList& argomenti, const QString& password = {}) const;

    void ferma();
    // Starts again on the same port when it is still free, else on another one: porta() and
    // url() then change.
    bool riavvia();

private:
    enum class Esito { pronto, porta_occupata, guasto };
    Esito avvia();
    bool avvia_su_porta_libera();

    QTemporaryDir dir_;
    QStringList extra_;
    std::optional<TlsServerTest> tls_;
    std::unique_ptr<QProcess> processo_;
    QByteArray password_sonda_;
    std::uint16_t porta_ = 0;
    bool avviato_ = false;
};

} // namespace quillmere::test
