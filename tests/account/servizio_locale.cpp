#include "servizio_locale.h"

#include "support/porta_libera.h"

#include <QTcpSocket>
#include <QThread>

namespace quillmere::test {

namespace {

QString eseguibile() {
    return QStringLiteral(QUILLMERE_BIN_DIR "/lab_auth_server");
}

} // namespace

ServizioLocale::ServizioLocale(const std::vector<Account>& account, QStringList extra)
    : redis_({QStringLiteral("--requirepass"), password_admin()}) {
    if (!redis_.avviato() || !dati_.isValid()) {
        return;
    }
    for (const auto& a : account) {
        if (comando({QStringLiteral("--aggiungi-utente"), a.email, a.nickname, a.password}) != 0) {
            return;
        }
    }
    porta_ = porta_libera();
    processo_ = std::make_unique<QProcess>();
    processo_->setProcessChannelMode(QProcess::MergedChannels);
    processo_->start(eseguibile(),
                     opzioni_comuni() +
                         QStringList{QStringLiteral("--ascolta"),
                                     QStringLiteral("127.0.0.1:") + QString::number(porta_)} +
                         extra);
    if (!processo_->waitForStarted(5000)) {
        return;
    }
    for (int i = 0; i < 250 && processo_->state() == QProcess::Running; ++i) {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), porta_);
        if (s.waitForConnected(100)) {
            avviato_ = true;
            return;
        }
        QThread::msleep(20);
    }
}

ServizioLocale::~ServizioLocale() {
    if (processo_ && processo_->state() != QProcess::NotRunning) {
        processo_->terminate();
        if (!processo_->waitForFinished(5000)) {
            processo_->kill();
            processo_->waitForFinished(2000);
        }
    }
}

std::string ServizioLocale::url() const {
    return "http://127.0.0.1:" + std::to_string(porta_);
}

QStringList ServizioLocale::opzioni_comuni() const {
    return {QStringLiteral("--dati"), dati_.path(), QStringLiteral("--redis-admin"),
            QStringLiteral("redis://:%1@127.0.0.1:%2").arg(password_admin()).arg(redis_.porta())};
}

int ServizioLocale::comando(const QStringList& argomenti, QByteArray* uscita) const {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(eseguibile(), opzioni_comuni() + argomenti);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (uscita) {
        *uscita = p.readAll();
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QByteArray ServizioLocale::log() {
    if (processo_) {
        log_ += processo_->readAll();
    }
    return log_;
}

QByteArray redis_con_url(const std::string& url, const QStringList& comando) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("redis-cli"),
            QStringList{QStringLiteral("--no-auth-warning"), QStringLiteral("-u"),
                        QString::fromStdString(url)} +
                comando);
    p.waitForFinished(10000);
    return p.readAll();
}

} // namespace quillmere::test
