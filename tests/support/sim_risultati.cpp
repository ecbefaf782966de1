/*
 * Starts a risultati-sim process, learns from its first output line which port it took and keeps
 * that port only after the server there reports the same process id. The port number is the one
 * sign of success: it stays zero when a step of the start fails, and addresses and requests are
 * built from it. The configuration comes from a second, short run of the same program, while
 * request counts and behaviour changes go over HTTP to the running one.
 */
#include "support/sim_risultati.h"

#include <chrono>
#include <fstream>
#include <httplib.h>
#include <thread>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTimeZone>

namespace quillmere::test {

namespace {

constexpr int ATTESA_AVVIO_MS = 60000;

std::string bin(const char* nome) {
    return std::string(QUILLMERE_BIN_DIR) + "/" + nome;
}

} // namespace

SimRisultati::SimRisultati(const nlohmann::ordered_json& partite,
                           const std::vector<std::string>& extra) {
    const std::string file = cartella_.filePath(QStringLiteral("partite.json")).toStdString();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // simulator is started on it.
    std::ofstream(file) << partite.dump(2);
    QStringList argomenti{QStringLiteral("--partite"), QString::fromStdString(file),
                          QStringLiteral("--ascolta"), QStringLiteral("127.0.0.1:0")};
    for (const auto& a : extra) {
        argomenti << QString::fromStdString(a);
    }
    // Errors go straight to the test's own output; standard output stays readable here for the
    // address line.
    processo_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    processo_.start(QString::fromStdString(bin("risultati-sim")), argomenti);
    if (!processo_.waitForStarted(ATTESA_AVVIO_MS)) {
        return;
    }
    // It prints its address once its matches are built: with --da-drussel that takes seconds
    // under the sanitizers on a busy machine.
    const QDeadlineTimer scadenza(ATTESA_AVVIO_MS);
    // Data may arrive without its newline, so the wait goes on until a whole line is there, the
    // process ends or the time is up.
    while (!processo_.canReadLine() && processo_.state() == QProcess::Running &&
           !scadenza.hasExpired()) {
        processo_.waitForReadyRead(static_cast<int>(scadenza.remainingTime()));
    }
    if (!processo_.canReadLine()) {
        return;
    }
    const QString riga = QString::fromUtf8(processo_.readLine());
    const auto trovato = QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)")).match(riga);
    if (!trovato.hasMatch()) {
        return;
    }
    const int porta = trovato.captured(1).toInt();
    httplib::Client client("127.0.0.1", porta);
    const auto r = client.Get("/__sim/stato");
    if (r && r->status == 200) {
        // With exceptions off, a body that is not JSON becomes a discarded value, which
        // is_object() rejects.
        const auto stato = nlohmann::ordered_json::parse(r->body, nullptr, false);
        // The pid ties the answer to this child: another simulator would give the same service
        // name but a different number.
        if (stato.is_object() && stato.value("servizio", "") == "risultati-sim" &&
            stato.value("pid", 0LL) == processo_.processId()) {
            porta_ = porta;
        }
    }
}

SimRisultati::~SimRisultati() {
    if (processo_.state() != QProcess::NotRunning) {
        processo_.terminate();
        if (!processo_.waitForFinished(5000)) {
            processo_.kill();
            processo_.waitForFinished(2000);
        }
    }
}

nlohmann::ordered_json SimRisultati::config() const {
    QProcess p;
    p.start(QString::fromStdString(bin("risultati-sim")),
            {QStringLiteral("--config-per"), QString::fromStdString(indirizzo())});
    p.waitForFinished(5000);
    return nlohmann::ordered_json::parse(p.readAllStandardOutput().toStdString(), nullptr, false);
}

base::Config SimRisultati::config_completa() const {
    base::Config completa = base::valori_default();
    const nlohmann::ordered_json chiavi = config();
    // A key present in both takes the simulator's value; the other defaults stay.
    for (const auto& [k, v] : chiavi.items()) {
        completa[k] = v;
    }
    return completa;
}

nlohmann::ordered_json SimRisultati::richieste() const {
    httplib::Client client("127.0.0.1", porta_);
    const auto r = client.Get("/__sim/stato");
    if (!r) {
        // No answer counts as no requests, so richieste_di then returns 0, as it does for a source
        // without an entry.
        return nlohmann::ordered_json::object();
    }
    return nlohmann::ordered_json::parse(r->body, nullptr, false)
        .value("richieste", nlohmann::ordered_json::object());
}

long long SimRisultati::richieste_di(const std::string& fonte) const {
    return richieste().value(fonte, 0LL);
}

bool SimRisultati::imposta(const std::string& fonte, const std::string& modo, int valore) const {
    nlohmann::ordered_json corpo{{"fonte", fonte}, {"modo", modo}};
    // `valore` is sent only in these two modes: "errore" with 503 adds "stato": 503, "lento" with
    // 200 adds "ritardo_ms": 200. In the others it is ignored.
    if (modo == "errore") {
        corpo["stato"] = valore;
    } else if (modo == "lento") {
        corpo["ritardo_ms"] = valore;
    }
    httplib::Client client("127.0.0.1", porta_);
    const auto r = client.Post("/__sim/comportamento", corpo.dump(), "application/json");
    return r && r->status == 200;
}

std::string ore_fa(double ore) {
    // 1.5 hours become 5,400,000 ms, taken off the current time; a negative number of hours gives
    // a moment in the future.
    const auto ms = static_cast<qint64>(ore * 3600 * 1000);
    return QDateTime::currentDateTimeUtc()
        .addMSecs(-ms)
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"))
        .toStdString();
}

} // namespace quillmere::test
