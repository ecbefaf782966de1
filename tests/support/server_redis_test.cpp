#include "support/server_redis_test.h"

#include "support/porta_libera.h"

#include <QTcpSocket>
#include <QThread>

namespace quillmere::test {

ServerRedisTest::ServerRedisTest(QStringList extra, std::optional<TlsServerTest> tls)
    : extra_(std::move(extra))
    , tls_(std::move(tls)) {
    porta_ = porta_libera();
    avviato_ = avvia();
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

bool ServerRedisTest::avvia() {
    processo_ = std::make_unique<QProcess>();
    QStringList args{QStringLiteral("--port"),       QString::number(porta_),
                     QStringLiteral("--bind"),       QStringLiteral("127.0.0.1"),
                     QStringLiteral("--dir"),        dir_.path(),
                     QStringLiteral("--save"),       QString(),
                     QStringLiteral("--appendonly"), QStringLiteral("no"),
                     QStringLiteral("--daemonize"),  QStringLiteral("no")};
    if (tls_) {
        args << QStringLiteral("--port") << QStringLiteral("0") << QStringLiteral("--tls-port")
             << QString::number(porta_) << QStringLiteral("--tls-cert-file") << tls_->certificato
             << QStringLiteral("--tls-key-file") << tls_->chiave
             << QStringLiteral("--tls-ca-cert-file") << tls_->ca
             << QStringLiteral("--tls-auth-clients") << QStringLiteral("no");
    }
    args += extra_;
    processo_->setProcessChannelMode(QProcess::MergedChannels);
    processo_->start(QStringLiteral("redis-server"), args);
    if (!processo_->waitForStarted(5000)) {
        return false;
    }
    for (int i = 0; i < 100; ++i) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, porta_);
        if (s.waitForConnected(100)) {
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

void ServerRedisTest::ferma() {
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
    avviato_ = avvia();
    return avviato_;
}

QByteArray ServerRedisTest::cli(const QStringList& argomenti, const QString& password) const {
    QProcess p;
    QStringList args{QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                     QString::number(porta_)};
    if (tls_) {
        args << QStringLiteral("--tls") << QStringLiteral("--cacert") << tls_->ca;
    }
    if (!password.isEmpty()) {
        args << QStringLiteral("--no-auth-warning") << QStringLiteral("-a") << password;
    }
    args += argomenti;
    p.start(QStringLiteral("redis-cli"), args);
    p.waitForFinished(10000);
    return p.readAllStandardOutput();
}

} // namespace quillmere::test
