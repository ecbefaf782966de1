#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace quillmere::test {

// A private redis-server on 127.0.0.1, in a temporary folder, on a free port.
// Stopped (and its folder removed) when destroyed.
// Certificate files (PEM) of a server that listens with TLS only.
struct TlsServerTest {
    QString certificato;
    QString chiave;
    QString ca; // for redis-cli's own connections
};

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
    bool riavvia();

private:
    bool avvia();

    QTemporaryDir dir_;
    QStringList extra_;
    std::optional<TlsServerTest> tls_;
    std::unique_ptr<QProcess> processo_;
    std::uint16_t porta_ = 0;
    bool avviato_ = false;
};

} // namespace quillmere::test
