#pragma once

#include "support/server_redis_test.h"

#include <memory>
#include <string>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace quillmere::test {

// The real local sign-in service on a free port, with a private redis-server (admin password)
// and the accounts given, in temporary folders. It is ready when GET /stato answers with the
// instance marker of this fixture; a port taken meanwhile means another port. Stopped when
// destroyed. `redis_admin`, when given, is the Redis address the service uses instead.
class ServizioLocale final {
public:
    struct Account {
        QString email, nickname, password;
    };
    explicit ServizioLocale(const std::vector<Account>& account, QStringList extra = {},
                            QString redis_admin = {});
    ~ServizioLocale();
    ServizioLocale(const ServizioLocale&) = delete;
    ServizioLocale& operator=(const ServizioLocale&) = delete;

    bool avviato() const { return avviato_; }
    std::string url() const;
    ServerRedisTest& redis() { return redis_; }
    // The service's own data folder (database and files).
    QString cartella() const { return dati_.path(); }
    static QString password_admin() { return QStringLiteral("admin-segreta-1"); }

    // Runs the service binary with these options on the same data folder; exit code.
    int comando(const QStringList& argomenti, QByteArray* uscita = nullptr) const;
    // What the service wrote to its log so far.
    QByteArray log();
    // Stops the service; its whole log stays readable.
    void ferma();

private:
    QStringList opzioni_comuni() const;
    enum class Esito { pronto, porta_occupata, guasto };
    Esito avvia(const QStringList& extra);

    ServerRedisTest redis_;
    QTemporaryDir dati_;
    std::unique_ptr<QProcess> processo_;
    QString redis_admin_;
    QByteArray istanza_;
    std::uint16_t porta_ = 0;
    bool avviato_ = false;
    QByteArray log_;
};

// Runs redis-cli with the URL's credentials; its output (errors included).
QByteArray redis_con_url(const std::string& url, const QStringList& comando);

} // namespace quillmere::test
