#pragma once

#include "account/richiesta_servizio.h"
#include "account/sessione_auth.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <QObject>
#include <QString>

class QThread;

namespace quillmere::portfolio {
class Archivio;
}

namespace quillmere::account {

class LavoratoreSync;

// Debounce of the push after the last ordinary save, in seconds.
inline constexpr double DEBOUNCE_PUSH_S = 1.5;
// Period of the main window's pull.
inline constexpr int INTERVALLO_SYNC_PORTAFOGLIO_MS = 60000;

// One exchange with the service's portfolio store: status (304 for "unchanged", 0 without an
// answer) and payload object.
RispostaServizio richiesta_sync(std::string_view metodo, const std::string& url,
                                std::string_view token,
                                const std::optional<nlohmann::ordered_json>& corpo,
                                const Intestazioni& extra = {});

// The "If-None-Match" entity tag of a local version: the number between double quotes.
std::string etichetta_versione(std::int64_t versione);

// Keeps the signed-in account's portfolio the same on every device: a push of the whole
// document 1.5 s after the last ordinary save, a pull that replaces the local copy when the
// service holds a newer version (last write wins).
//
// Pushes and the pull's request run on a worker thread of this object; the pull's decision and
// apply run on the thread that owns the object (the user-interface thread), so that the panels
// reload where they live.
class SyncPortafoglio final : public QObject {
    Q_OBJECT

public:
    // Keeps the portfolio of `archivio`, which outlives it.
    explicit SyncPortafoglio(portfolio::Archivio& archivio, QObject* parent = nullptr);
    ~SyncPortafoglio() override;
    SyncPortafoglio(const SyncPortafoglio&) = delete;
    SyncPortafoglio& operator=(const SyncPortafoglio&) = delete;

    // Stops any previous sync; with a token stores URL and token and becomes the store's save
    // hook. Makes no request.
    void avvia(const SessioneAuth& sessione, const std::string& url_base);
    // Cancels a pending push, forgets URL and token, removes the save hook. Does not wait for a
    // push already running.
    void ferma();
    bool attivo() const;

    // Sends the pull's request off this thread; `pull_terminato` follows with whether newer
    // data was written. False when no request was sent (inactive, a push pending or running,
    // a pull already in flight).
    bool richiedi_pull();
    // The same pull, blocking on the calling thread; true only when newer data was written.
    bool pull_e_applica();

    bool sessione_revocata() const;
    bool aggiornamento_obbligatorio() const;
    std::optional<std::string> ultimo_errore() const;
    // Seconds since the epoch of the last successful exchange.
    std::optional<double> ultima_sincronizzazione() const;
    // The register's sync status line.
    QString testo_stato() const;

    // The store's save hook: restarts the debounced push.
    void _segnala_modifica_locale();
    // One push, then another at once when a save asked for it meanwhile.
    void _push_ora();

signals:
    void pull_terminato(bool applicato);
    // After every push attempt (tests wait on it).
    void push_terminato();

private:
    friend class LavoratoreSync;

    struct Credenziali {
        std::string url;
        std::string token;
        std::uint64_t generazione = 0;
    };
    std::optional<Credenziali> credenziali_attuali() const;
    void push_una_volta(const Credenziali& credenziali);
    void scadenza_timer_push();
    bool applica_pull(const RispostaServizio& risposta, std::int64_t versione_locale,
                      std::uint64_t generazione);
    void registra_esito(const RispostaServizio& risposta, const char* fallito);
    void _riuscito();

    portfolio::Archivio& archivio_;
    QMetaObject::Connection hook_;
    mutable std::mutex mutex_;
    std::string url_;
    std::string token_;
    std::uint64_t generazione_ = 0;
    bool push_in_attesa_ = false;
    bool push_in_corso_ = false;
    bool push_ancora_ = false;
    bool pull_in_volo_ = false;
    std::optional<double> ultima_sincronizzazione_;
    std::optional<std::string> ultimo_errore_;

    std::unique_ptr<QThread> thread_;
    LavoratoreSync* lavoratore_ = nullptr; // lives on thread_, deleted when it finishes
};

} // namespace quillmere::account
