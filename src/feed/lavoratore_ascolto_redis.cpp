/*
 * Drives a Redis subscriber from a worker thread and turns what it reports into Qt signals. The
 * order is fixed: configuration check, connection check, snapshot of the active entries, then
 * listening; a failed check sends its status and returns early. The subscriber and the stop flag
 * are held by reference, so both must outlive this object.
 */
#include "feed/lavoratore_ascolto_redis.h"

#include <QThread>

namespace quillmere::feed {

// A queued signal between threads carries copies of its arguments, which Qt makes through the
// registered type, so this belongs before such signals are connected or sent.
void registra_tipi_feed() {
    qRegisterMetaType<quillmere::feed::Surebet>();
    qRegisterMetaType<quillmere::feed::ListaSurebet>();
}

LavoratoreAscoltoRedis::LavoratoreAscoltoRedis(RedisSubscriber& subscriber,
                                               const std::atomic<bool>& deve_fermarsi,
                                               int blocco_ms)
    : subscriber_(subscriber)
    , deve_fermarsi_(deve_fermarsi)
    , blocco_ms_(blocco_ms) {}

void LavoratoreAscoltoRedis::run() {
    // Exceptions stop here, as Qt does not support them leaving a slot; the receiver gets a
    // disconnected status with the reason instead.
    try {
        _loop_principale();
    } catch (const std::exception& e) {
        emit stato_connessione(
            false, QStringLiteral("Ascolto Redis interrotto per un errore imprevisto: ") +
                       QString::fromUtf8(e.what()));
    } catch (...) {
        emit stato_connessione(
            false, QStringLiteral("Ascolto Redis interrotto per un errore imprevisto: ") +
                       QStringLiteral("errore sconosciuto"));
    }
    // Reached after a normal end, an early return or a caught exception, so the thread's event
    // loop is told to end in each case.
    QThread::currentThread()->quit();
}

void LavoratoreAscoltoRedis::_gestisci_surebet(Surebet messaggio, const std::string& id,
                                               bool recupero) {
    emit nuova_surebet(messaggio, QString::fromStdString(id), recupero);
}

void LavoratoreAscoltoRedis::_loop_principale() {
    if (!subscriber_.redis_attivo()) {
        emit stato_connessione(
            false, QStringLiteral("Redis non configurato: effettua di nuovo l'accesso."));
        return;
    }
    if (!subscriber_.verifica_connessione()) {
        emit stato_connessione(
            false, QStringLiteral(
                       "Impossibile collegarsi a Redis: controlla rete/VPN o riprova il login."));
        return;
    }
    ListaSurebet attive = subscriber_.leggi_surebet_attive();
    if (!attive.empty()) {
        const auto n = static_cast<qsizetype>(attive.size());
        // Sent before listening starts, so the restored entries are emitted ahead of the live
        // ones.
        emit surebet_ripristinate(attive);
        emit stato_connessione(
            true, QStringLiteral("Connesso: ripristinate %1 surebet attive, in ascolto...").arg(n));
    } else {
        emit stato_connessione(true,
                               QStringLiteral("Connesso, in attesa di surebet da Drussel..."));
    }
    // The stop flag is handed over as a function, so each call reads its present value rather than
    // one taken at the start.
    subscriber_.ascolta(
        [this](Surebet messaggio, const std::string& id, bool recupero) {
            _gestisci_surebet(std::move(messaggio), id, recupero);
        },
        blocco_ms_, [this] { return deve_fermarsi_.load(); },
        [this](const std::string& testo) { emit auth_revocata(QString::fromStdString(testo)); },
        [this](bool connesso) {
            emit stato_connessione(
                connesso, connesso
                              ? QStringLiteral("Connesso: ascolto ripreso dopo la riconnessione.")
                              : QStringLiteral("Connessione a Redis persa: riconnessione in "
                                               "corso..."));
        });
    emit stato_connessione(false, QStringLiteral("Ascolto Redis terminato."));
}

} // namespace quillmere::feed
