/*
 * Runs a redis-server process for one test and decides when it is usable. Construction picks a
 * free port, starts the process and polls it with an authenticated probe until it answers, ends or
 * runs out of time. A port lost to someone else leads to another attempt, while any other failure
 * ends the search. Restarting goes through the same start step, and the URL and the redis-cli
 * calls read the port it last used.
 */
#include "support/server_redis_test.h"

#include "support/porta_libera.h"
#include "support/sonde_server.h"

#include <QDeadlineTimer>
#include <QThread>

namespace quillmere::test {

namespace {

// The fixture's own user: it may only ping, the test's clients never see it.
constexpr const char* UTENTE_SONDA = "sonda_fixture";
constexpr int TENTATIVI_PORTA = 8;

} // namespace

ServerRedisTest::ServerRedisTest(QStringList extra, std::optional<TlsServerTest> tls)
    : extra_(std::move(extra))
    , tls_(std::move(tls))
    , password_sonda_(segreto_casuale()) {
    avviato_ = avvia_su_porta_libera();
}

bool ServerRedisTest::avvia_su_porta_libera() {
    for (int i = 0; i < TENTATIVI_PORTA; ++i) {
        porta_ = porta_libera();
        const Esito e = avvia();
        if (e != Esito::porta_occupata) {
            // A failure other than a taken port ends the search, since another port would not
            // cure, say, a redis-server that cannot be started.
            return e == Esito::pronto;
        }
    }
    return false;
}

ServerRedisTest::~ServerRedisTest() {
    ferma();
}

std::string ServerRedisTest::url() const {
    if (tls_) {
        return "rediss://localhost:" + std::to_string(porta_) + "/0";
    }
    return "redis://127.0.0.1:" + std::to_string(porta_) + "/0";
}

ServerRedisTest::Esito ServerRedisTest::avvia() {
    processo_ = std::make_unique<QProcess>();
    QStringList args{QStringLiteral("--port"),       QString::number(porta_),
                     QStringLiteral("--bind"),       QStringLiteral("127.0.0.1"),
                     QStringLiteral("--dir"),        dir_.path(),
                     QStringLiteral("--save"),       QString(),
                     QStringLiteral("--appendonly"), QStringLiteral("no"),
                     QStringLiteral("--daemonize"),  QStringLiteral("no")};
    if (tls_) {
        // For a repeated option redis-server takes the last value, so this zero replaces the plain
        // port given above and only the TLS port listens.
        args << QStringLiteral("--port") << QStringLiteral("0") << QStringLiteral("--tls-port")
             << QString::number(porta_) << QStringLiteral("--tls-cert-file") << tls_->certificato
             << QStringLiteral("--tls-key-file") << tls_->chiave
             << QStringLiteral("--tls-ca-cert-file") << tls_->ca
             << QStringLiteral("--tls-auth-clients") << QStringLiteral("no");
    }
    args << QStringLiteral("--user") << QString::fromLatin1(UTENTE_SONDA) << QStringLiteral("on")
         << QStringLiteral(">") + QString::fromLatin1(password_sonda_) << QStringLiteral("+ping");
    // The caller's options come last, so they can override the ones above.
    args += extra_;
    processo_->setProcessChannelMode(QProcess::MergedChannels);
    processo_->start(QStringLiteral("redis-server"), args);
    if (!processo_->waitForStarted(5000)) {
        return Esito::guasto;
    }
    const QString ca = tls_ ? tls_->ca : QString();
    const QDeadlineTimer scadenza(15000);
    while (!scadenza.hasExpired()) {
        // waitForFinished(0) lets Qt notice an exit without an event loop; it returns false for a
        // process already known to have ended, hence the second check.
        if (processo_->waitForFinished(0) || processo_->state() != QProcess::Running) {
            // redis-server ends at once when it cannot bind.
            return processo_->readAll().contains("Address already in use") ? Esito::porta_occupata
                                                                           : Esito::guasto;
        }
        if (redis_nostro_risponde(porta_, UTENTE_SONDA, password_sonda_, ca)) {
            return Esito::pronto;
        }
        QThread::msleep(20);
    }
    // The process may still be running here; ferma, called by the destructor or by riavvia, ends
    // it.
    return Esito::guasto;
}

void ServerRedisTest::ferma() {
    // Asks politely first and kills only after five seconds. With no process, or one that has
    // ended, only the flag changes, so a second call does no harm.
    if (processo_ && processo_->state() != QProcess::NotRunning) {
        processo_->terminate();
        if (!processo_->waitForFinished(5000)) {
            processo_->kill();
            processo_->waitForFinished(2000);
        }
    }
    avviato_ = false;
}

bool ServerRedisTest::riavvia() {
    ferma();
    // The same port first: clients that are already configured reconnect to it.
    for (int i = 0; i < 3; ++i) {
        // avvia uses porta_ as it stands, so these tries keep the port, with a pause for its
        // holder to let go. Only a port still taken after the third leads to a new one.
        const Esito e = avvia();
        if (e != Esito::porta_occupata) {
            avviato_ = e == Esito::pronto;
            return avviato_;
        }
        QThread::msleep(100);
    }
    avviato_ = avvia_su_porta_libera();
    return avviato_;
}

QByteArray ServerRedisTest::cli(const QStringList& argomenti, const QString& password) const {
    QProcess p;
    QStringList args{QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                     QString::number(porta_)};
    if (tls_) {
        args << QStringLiteral("--tls") << QStringLiteral("--cacert") << tls_->ca;
    }
    // An empty password leaves out -a, so redis-cli sends no AUTH.
    if (!password.isEmpty()) {
        args << QStringLiteral("--no-auth-warning") << QStringLiteral("-a") << password;
    }
    args += argomenti;
    p.start(QStringLiteral("redis-cli"), args);
    p.waitForFinished(10000);
    return p.readAllStandardOutput();
}

} // namespace quillmere::test
