/*
 * Runs the sign-in service as a child process for tests, against a private Redis and a temporary
 * data folder. The constructor first creates the accounts by running the same binary with command
 * options, then starts the server and polls it until it answers with this fixture's marker.
 * One-off commands and the server share the same common options, so they work on the same data.
 */
#include "servizio_locale.h"

#include "support/porta_libera.h"
#include "support/sonde_server.h"

#include <QDeadlineTimer>
#include <QThread>

namespace quillmere::test {

namespace {

QString eseguibile() {
    return QStringLiteral(QUILLMERE_BIN_DIR "/lab_auth_server");
}

} // namespace

ServizioLocale::ServizioLocale(const std::vector<Account>& account, QStringList extra,
                               QString redis_admin)
    : redis_({QStringLiteral("--requirepass"), password_admin()})
    , redis_admin_(std::move(redis_admin))
    , istanza_(segreto_casuale()) {
    // Returning early leaves `avviato_` false, which is how a test learns that the set-up failed.
    if (!redis_.avviato() || !dati_.isValid()) {
        return;
    }
    for (const auto& a : account) {
        if (comando({QStringLiteral("--aggiungi-utente"), a.email, a.nickname, a.password}) != 0) {
            return;
        }
    }
    // A port found free can be taken before the service binds it, so that one outcome is retried,
    // up to eight times; other failures end the attempts.
    for (int i = 0; i < 8; ++i) {
        porta_ = porta_libera();
        const Esito e = avvia(extra);
        if (e != Esito::porta_occupata) {
            avviato_ = e == Esito::pronto;
            return;
        }
    }
}

ServizioLocale::Esito ServizioLocale::avvia(const QStringList& extra) {
    processo_ = std::make_unique<QProcess>();
    processo_->setProcessChannelMode(QProcess::MergedChannels);
    processo_->start(eseguibile(),
                     opzioni_comuni() +
                         QStringList{QStringLiteral("--ascolta"),
                                     QStringLiteral("127.0.0.1:") + QString::number(porta_),
                                     QStringLiteral("--istanza"), QString::fromLatin1(istanza_)} +
                         extra);
    if (!processo_->waitForStarted(5000)) {
        return Esito::guasto;
    }
    const QDeadlineTimer scadenza(15000);
    while (!scadenza.hasExpired()) {
        // The zero wait lets QProcess notice an exit although no event loop is running here.
        if (processo_->waitForFinished(0) || processo_->state() != QProcess::Running) {
            // A failed attempt's output is kept only when nothing follows it.
            log_ = processo_->readAll();
            return log_.contains("impossibile ascoltare su") ? Esito::porta_occupata
                                                             : Esito::guasto;
        }
        // The random marker tells this instance from another service that happens to answer on the
        // port.
        if (http_nostro_risponde(porta_, "/stato", "\"istanza\":\"" + istanza_ + "\"")) {
            return Esito::pronto;
        }
        QThread::msleep(20);
    }
    // The process may still be running after the deadline; the destructor stops it.
    return Esito::guasto;
}

ServizioLocale::~ServizioLocale() {
    ferma();
}

// Asks politely first and kills after 5 seconds. A second call finds nothing running, so the
// destructor can follow an explicit stop. The process object is kept for `log()` to read.
void ServizioLocale::ferma() {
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
    const QString redis =
        redis_admin_.isEmpty()
            ? QStringLiteral("redis://:%1@127.0.0.1:%2").arg(password_admin()).arg(redis_.porta())
            : redis_admin_;
    return {QStringLiteral("--dati"), dati_.path(), QStringLiteral("--redis-admin"), redis};
}

// Gives -1 when the program does not start, crashes or exceeds 30 seconds, in which case `uscita`
// is left untouched on a failed wait.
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
        // Reading drains the process buffer, so the new output is appended to what earlier calls
        // collected.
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
    // The result of the wait is not checked: after 10 seconds the output so far is returned.
    p.waitForFinished(10000);
    return p.readAll();
}

} // namespace quillmere::test
