#pragma once

#include "account/richiesta_servizio.h"
#include "account/sessione_auth.h"
#include "portfolio/unione.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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
// Pushes refused because another device pushed first, each followed by a pull and a merge,
// before the push counts as failed (and waits for the next tick).
inline constexpr int TENTATIVI_PUSH = 4;

// One exchange with the service's portfolio store: status (304 for "unchanged", 0 without an
// answer) and payload object.
RispostaServizio richiesta_sync(std::string_view metodo, const std::string& url,
                                std::string_view token,
                                const std::optional<nlohmann::ordered_json>& corpo,
                                const Intestazioni& extra = {},
                                const std::atomic<bool>* annullata = nullptr);

// The "If-None-Match" entity tag of a local version: the number between double quotes.
std::string etichetta_versione(std::int64_t versione);

// The status line's text for a session changed on both devices.
QString testo_conflitto(const portfolio::ConflittoSessione& conflitto);

// Keeps the signed-in account's portfolio the same on every device: a push of the whole
// document 1.5 s after the last ordinary save, a pull at every tick. The copy last exchanged
// is kept as the merge base: a newer copy from the service replaces the local one when nothing
// local is pending, and is merged with it otherwise. Every push first pulls and merges, names
// its base in If-Match, and after a refusal (another device pushed first) pulls, merges and
// pushes again. What is pending is whatever differs from the base, so a change written by
// another writer of the file is pushed at the next tick, and so is a push that failed.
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

    // Whether the portfolio file holds changes the service has not accepted yet.
    bool modifiche_in_sospeso() const;

signals:
    void pull_terminato(bool applicato);
    // After every push attempt (tests wait on it).
    void push_terminato();
    // A push merged a newer copy from the service into the file: the views reload.
    void dati_ricevuti();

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
    // A failure that no answer explains: of the data folder ("disco", with the system's reason)
    // or, for anything else, of the network ("rete").
    void registra_errore(const std::exception& e, const char* contesto);
    void rifiuta_copia(const nlohmann::ordered_json& dati, const std::vector<std::string>& motivi);
    void riuscito();

    // `rifiutata`: the copy failed the checks of a loaded file, or was empty where the file is
    // not; it was kept aside and nothing of it applied.
    enum class Accolta { niente, sostituita, unita, rifiutata };
    // Under the store lock: a copy newer than the file's replaces it, or is merged with the
    // local changes pending; it becomes the base.
    Accolta accogli_remota(const nlohmann::ordered_json& dati, std::int64_t remota);
    // The pull half of a push; false when the exchange failed (recorded).
    bool pull_prima_del_push(const Credenziali& credenziali);
    enum class Invio { accettato, superato, fallito, niente_da_inviare };
    Invio invia(const Credenziali& credenziali);
    // The base of the file's copy: none counts everything as new; one newer than the file
    // (a file put back or started afresh) counts the file as in step.
    portfolio::Documento base_per(const portfolio::Documento& locale) const;
    bool in_sospeso_su_disco();
    void annota_unione(const std::vector<portfolio::ConflittoSessione>& conflitti);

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
    // What the line names beside `ultimo_errore_` (the system's reason, the first check failed).
    std::string motivo_errore_;
    bool in_sospeso_ = false;
    // Set when the sync goes away: a request in flight gives up instead of holding the close.
    std::atomic<bool> chiusura_{false};
    // What the last merge tells the user; shown once, cleared by the pull after it was shown.
    std::vector<QString> avvisi_;
    mutable bool avvisi_mostrati_ = false;

    std::unique_ptr<QThread> thread_;
    LavoratoreSync* lavoratore_ = nullptr; // lives on thread_, deleted when it finishes
};

} // namespace quillmere::account
