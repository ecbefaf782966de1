/*
 * Probes a local server with a question whose right answer identifies it: a login with a given
 * user and password, or a page carrying a given marker. Both probes open a blocking socket, send
 * their request at once and collect the answer through one shared read loop. A connection alone
 * proves nothing, and an incomplete answer gives false.
 */
#include "support/sonde_server.h"

#include <memory>

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

namespace quillmere::test {

namespace {

// Encodes a command as a RESP array of length-prefixed strings: PING alone becomes *1, $4 and
// PING, each followed by CR LF.
QByteArray comando_resp(std::initializer_list<QByteArray> parti) {
    QByteArray r = "*" + QByteArray::number(static_cast<int>(parti.size())) + "\r\n";
    for (const QByteArray& p : parti) {
        r += "$" + QByteArray::number(p.size()) + "\r\n" + p + "\r\n";
    }
    return r;
}

// Reads until `basta` says the answer is complete, the peer closes or the time is up.
template <class Basta>
QByteArray leggi_fino(QTcpSocket& s, const QDeadlineTimer& scadenza, Basta basta) {
    QByteArray letto;
    while (!basta(letto) && !scadenza.hasExpired()) {
        // Keeps the wait at 1 ms or more if the deadline passes between the loop's check and this
        // call.
        if (!s.waitForReadyRead(static_cast<int>(std::max<qint64>(1, scadenza.remainingTime())))) {
            break;
        }
        letto += s.readAll();
    }
    return letto;
}

} // namespace

bool redis_nostro_risponde(std::uint16_t porta, const QByteArray& utente,
                           const QByteArray& password, const QString& ca_tls, int attesa_ms) {
    const QDeadlineTimer scadenza(attesa_ms);
    std::unique_ptr<QTcpSocket> s;
    if (ca_tls.isEmpty()) {
        s = std::make_unique<QTcpSocket>();
        s->connectToHost(QStringLiteral("127.0.0.1"), porta);
        if (!s->waitForConnected(attesa_ms)) {
            return false;
        }
    } else {
        auto ssl = std::make_unique<QSslSocket>();
        QSslConfiguration configurazione = ssl->sslConfiguration();
        configurazione.setCaCertificates(QSslCertificate::fromPath(ca_tls));
        ssl->setSslConfiguration(configurazione);
        // The certificate is checked against this host name, so it has to cover localhost.
        ssl->connectToHostEncrypted(QStringLiteral("localhost"), porta);
        if (!ssl->waitForEncrypted(attesa_ms)) {
            return false;
        }
        s = std::move(ssl);
    }
    // Both commands go in one write and Redis replies in order: 5 bytes of +OK and 7 of +PONG, so
    // reading stops at 12.
    s->write(comando_resp({"AUTH", utente, password}) + comando_resp({"PING"}));
    const QByteArray atteso = "+OK\r\n+PONG\r\n";
    const QByteArray letto =
        leggi_fino(*s, scadenza, [&](const QByteArray& l) { return l.size() >= atteso.size(); });
    return letto.startsWith(atteso);
}

bool http_nostro_risponde(std::uint16_t porta, const QByteArray& percorso,
                          const QByteArray& marcatore, int attesa_ms) {
    const QDeadlineTimer scadenza(attesa_ms);
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), porta);
    if (!s.waitForConnected(attesa_ms)) {
        return false;
    }
    // Connection: close asks the server to hang up after its answer, so a missing marker need not
    // cost the whole wait.
    s.write("GET " + percorso + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    const QByteArray letto =
        leggi_fino(s, scadenza, [&](const QByteArray& l) { return l.contains(marcatore); });
    // The search starts at the blank line that ends the headers; without one the answer fails.
    const auto corpo = letto.indexOf("\r\n\r\n");
    return corpo >= 0 && letto.indexOf(marcatore, corpo) >= 0;
}

QByteArray segreto_casuale() {
    QByteArray r;
    for (int i = 0; i < 4; ++i) {
        // Padding keeps leading zeros, so each number gives 16 digits and the result has 64.
        r += QByteArray::number(QRandomGenerator::global()->generate64(), 16)
                 .rightJustified(16, '0');
    }
    return r;
}

} // namespace quillmere::test
