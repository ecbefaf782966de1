#include "app/ui/istanza_unica.h"

#include "base/log.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMainWindow>
#include <QWidget>

namespace quillmere::app {

namespace {

constexpr int ATTESA_MS = 1500;
// A live copy may be busy for a moment (a sign-in request) before it reads the request.
constexpr int ATTESA_RISPOSTA_MS = 8000;
constexpr char RICHIESTA[] = "primo-piano\n";

QString utente() {
    for (const char* variabile : {"USER", "USERNAME", "LOGNAME"}) {
        if (const QString v = qEnvironmentVariable(variabile); !v.isEmpty()) {
            return v;
        }
    }
    return QStringLiteral("utente");
}

// An ordinary window of ours: never a tooltip, a popup or the tray's own icon window (which
// keeps out of the window manager's way).
bool finestra_ordinaria(const QWidget* w) {
    const Qt::WindowType tipo = w->windowType();
    return w->isVisible() && (tipo == Qt::Window || tipo == Qt::Dialog) &&
           !w->windowFlags().testFlag(Qt::BypassWindowManagerHint);
}

// The open modal dialog (the sign-in), else the main window, else another ordinary window.
QWidget* finestra_in_primo_piano() {
    if (QWidget* modale = QApplication::activeModalWidget()) {
        return modale;
    }
    QWidget* altra = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!finestra_ordinaria(w)) {
            continue;
        }
        if (qobject_cast<QMainWindow*>(w) != nullptr) {
            return w;
        }
        if (altra == nullptr) {
            altra = w;
        }
    }
    return altra;
}

} // namespace

IstanzaUnica::IstanzaUnica(const std::filesystem::path& cartella_dati, QObject* parent)
    : QObject(parent)
    , nome_(nome_per(cartella_dati)) {}

IstanzaUnica::~IstanzaUnica() = default;

QString IstanzaUnica::nome_per(const std::filesystem::path& cartella_dati) {
    std::error_code err;
    std::filesystem::path canonica = std::filesystem::weakly_canonical(cartella_dati, err);
    if (err) {
        canonica = cartella_dati.lexically_normal();
    }
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(utente().toUtf8());
    h.addData(QByteArrayView("\n", 1));
    h.addData(QString::fromStdU16String(canonica.generic_u16string()).toUtf8());
    // Short: Unix socket paths are limited to about a hundred characters.
    return QStringLiteral("quillmere-") + QString::fromLatin1(h.result().toHex().left(32));
}

bool IstanzaUnica::avvisa_istanza_attiva() {
    QLocalSocket socket;
    socket.connectToServer(nome_);
    if (!socket.waitForConnected(ATTESA_MS)) {
        return false;
    }
    socket.write(RICHIESTA);
    if (!socket.waitForBytesWritten(ATTESA_MS)) {
        return false;
    }
    // The answer proves a live copy read the request, not a dead end that accepted it.
    if (!socket.waitForReadyRead(ATTESA_RISPOSTA_MS) || !socket.readLine().startsWith("ok")) {
        return false;
    }
    socket.disconnectFromServer();
    return true;
}

bool IstanzaUnica::prendi() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(nome_)) {
        // Taken: either a copy started at the same moment or a crashed copy's leftover.
        if (avvisa_istanza_attiva()) {
            return false;
        }
        QLocalServer::removeServer(nome_);
        if (!server_->listen(nome_)) {
            log_riga("[istanza] guardia della cartella dei dati non disponibile: " +
                     server_->errorString().toStdString());
            return true;
        }
    }
    connect(server_, &QLocalServer::newConnection, this, &IstanzaUnica::leggi_connessioni);
    return true;
}

void IstanzaUnica::leggi_connessioni() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > 64) {
                    socket->abort();
                }
                return;
            }
            const bool valida = socket->readLine().startsWith("primo-piano");
            socket->write(valida ? "ok\n" : "?\n");
            socket->flush();
            socket->disconnectFromServer();
            if (valida) {
                log_riga("[istanza] un secondo avvio sulla stessa cartella: finestra in primo "
                         "piano");
                emit richiesta_primo_piano();
            }
        });
    }
}

void porta_in_primo_piano() {
    QWidget* finestra = finestra_in_primo_piano();
    if (finestra == nullptr) {
        return;
    }
    if (finestra->isMinimized()) {
        finestra->showNormal();
    }
    finestra->raise();
    finestra->activateWindow();
}

} // namespace quillmere::app
