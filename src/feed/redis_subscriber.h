#pragma once

#include "feed/client_redis.h"
#include "feed/conferme_in_ordine.h"
#include "feed/cursore_redis.h"
#include "feed/errore_redis.h"
#include "feed/messaggio_surebet.h"
#include "feed/scrittore_cursore.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmere::feed {

inline constexpr const char* NOME_STREAM = "surebet:eventi";
inline constexpr const char* NOME_HASH_ATTIVE = "surebet:attive";
inline constexpr int BLOCCO_MS_PREDEFINITO = 5000;
inline constexpr int ELEMENTI_PER_LETTURA = 10;
// How long the end of a listening waits for the cursor writer: a failing disk must not hold
// up a stop for long (the writer goes on with its retries).
inline constexpr std::chrono::milliseconds ATTESA_SCRITTURA_FINALE{2000};

// Watchdog and pauses of the listening loop; the defaults are the ones in force.
struct TempiAscolto {
    std::chrono::milliseconds slack_xread{15'000}; // a read is abandoned after block + this
    std::chrono::milliseconds stallo{100'000};     // tip ahead, no progress: reconnect
    std::chrono::milliseconds heartbeat{30'000};   // the cursor is written at least this often
    std::chrono::milliseconds pausa_senza_client{2'000};
    std::chrono::milliseconds pausa_dopo_riconnessione{500};
    // A new connection whose AUTH is refused is tried again for this long before the refusal
    // counts: a server that started anew gets the session's user back from the service only
    // a moment after it accepts connections.
    std::chrono::milliseconds tolleranza_rifiuto{8'000};
};

// True when the error says that Redis refused the credentials (or an AUTH was refused).
bool e_errore_auth_redis(const ErroreRedis& errore);

// The client's only contact with Redis: the URL handed over at sign-in, the snapshot of live
// surebets and the stream followed from a cursor persisted on disk. Everything but
// `configura_redis_url` runs on the listener thread.
class RedisSubscriber final {
public:
    using Log = std::function<void(std::string_view)>;
    using GestoreEvento =
        std::function<void(Surebet messaggio, const std::string& id, bool recupero)>;
    using ControlloArresto = std::function<bool()>;
    using GestoreAuthFallita = std::function<void(const std::string& testo)>;
    // Told false when a failed read sends the listening to reconnect, true once it has
    // caught up again after that.
    using GestoreStato = std::function<void(bool connesso)>;

    struct Impostazioni {
        PercorsiCursore percorsi = percorsi_cursore_predefiniti();
        OpzioniRedis opzioni = opzioni_redis_predefinite();
        TempiAscolto tempi;
        TempiCursore tempi_cursore;
        Log log; // empty: the program's log
    };

    RedisSubscriber();
    explicit RedisSubscriber(Impostazioni impostazioni);
    ~RedisSubscriber();
    RedisSubscriber(const RedisSubscriber&) = delete;
    RedisSubscriber& operator=(const RedisSubscriber&) = delete;

    // Blanks are trimmed; nothing or an empty URL switches Redis off. The current client is
    // dropped, so the next use opens one for the new URL. Never while a listener runs.
    void configura_redis_url(std::optional<std::string> url);
    bool redis_attivo() const { return url_.has_value(); }

    // PING; false without a URL or on any error (logged).
    bool verifica_connessione();
    // The snapshot hash as surebet objects, newest `timestamp` first; empty on any failure.
    std::vector<Surebet> leggi_surebet_attive();

    // Follows the stream until `deve_fermarsi` says so or the credentials are refused.
    // `gestisci_evento` gets each message; the cursor moves past it only once it is handled:
    // when the handler has returned or, with explicit confirmations, when `conferma` is called
    // with its ID. The cursor is written off the reading path by a writer of its own; the
    // newest confirmed ID is written before this returns. An exception of the handler ends
    // the listening and propagates.
    void ascolta(const GestoreEvento& gestisci_evento, int blocco_ms = BLOCCO_MS_PREDEFINITO,
                 const ControlloArresto& deve_fermarsi = {},
                 const GestoreAuthFallita& on_auth_fallita = {}, const GestoreStato& on_stato = {});

    // With explicit confirmations the handler's return confirms nothing: each message counts as
    // handled when `conferma` is called with its entry ID. Never while a listener runs.
    void usa_conferme_esplicite(bool esplicite) { conferme_esplicite_ = esplicite; }
    // From any thread: the entry `id` has been handled. The cursor follows up to the newest
    // entry before which everything delivered has been handled.
    void conferma(const std::string& id);
    // Waits for the cursor writer to finish what it was given (at most `limite`).
    bool svuota_cursore(std::chrono::milliseconds limite = std::chrono::milliseconds::max()) {
        return scrittore_.svuota(limite);
    }

    // From any thread: wakes a blocked command, so that a stop request is seen at once.
    void interrompi();

    // Whether Redis refused the credentials at any point since the URL was set.
    bool credenziali_rifiutate() const { return credenziali_rifiutate_; }

    CursoreRedis& cursore() { return cursore_; }
    const ScrittoreCursore& scrittore_cursore() const { return scrittore_; }

private:
    ClientRedis& client();
    void scarta_client(bool chiudi);
    std::optional<std::string> leggi_tip();
    void segnala_auth(const ErroreRedis& e, const GestoreAuthFallita& on_auth_fallita);
    struct Ascolto;
    // False when the listening must end (credentials refused).
    bool riconnetti(Ascolto& a, bool con_ping);
    // True while a refused AUTH of a new connection is still within the tolerance.
    bool rifiuto_tollerato(Ascolto& a, const ErroreRedis& e);
    void pausa(std::chrono::milliseconds durata, const ControlloArresto& deve_fermarsi) const;
    // The read position moves to `nuovo` when the stream's last entry lies before it.
    void riallinea_se_oltre(std::string& cursore, const std::optional<std::string>& tip,
                            const std::string& nuovo);
    void confermata(const std::optional<std::string>& nuovo);
    // Logs how many entries after the cursor a trim of the stream dropped unread.
    void controlla_accorciamento(const std::string& cursore);
    // Counts the entries read, so that a later trim can be counted exactly.
    void conta_voce_letta(const std::string& id);

    // One run of `ascolta`: what it was handed and where it is.
    struct Ascolto {
        const GestoreEvento& gestisci_evento;
        const ControlloArresto& deve_fermarsi;
        const GestoreAuthFallita& on_auth_fallita;
        const GestoreStato& on_stato;
        int blocco_ms;
        std::string cursore;
        std::optional<std::string> tip_connessione = {};
        std::chrono::steady_clock::time_point progresso = {};
        std::chrono::milliseconds timeout_lettura = {};
        bool connesso = true;
        // Since when new connections have had their AUTH refused, if they have.
        std::optional<std::chrono::steady_clock::time_point> rifiutato_dal = {};
    };
    // Tells the listener's state when it changes.
    void cambia_stato(Ascolto& a, bool connesso);
    // What the loop does after a step: go on, start the next turn, or end.
    enum class Passo { avanti, ricomincia, fine };

    // The persisted cursor, "$" resolved to the tip; nothing when the credentials are refused.
    std::optional<std::string> cursore_di_partenza(const GestoreAuthFallita& on_auth_fallita);
    // The tip when listening starts: entries up to it are catch-up. A cursor ahead of the
    // stream's last entry is replaced by it.
    std::optional<std::string> tip_alla_connessione(std::string& cursore);
    bool fermato(const Ascolto& a) const;
    // False when the listening must end.
    bool dopo_riconnessione(Ascolto& a, bool riuscita);
    // One blocking XREAD; a failure reconnects and starts the next turn.
    Passo leggi_blocco(Ascolto& a, RispostaRedis& risposta);
    // Hands every entry of the read to the handler, each awaiting its confirmation; the number
    // of entries.
    std::size_t consegna_voci(Ascolto& a, const RispostaRedis& risposta);
    // After an empty read: reconnects when the tip is ahead and nothing moved for too long.
    Passo controlla_stallo(Ascolto& a);
    // Has the cursor writer write the cursor again at least every heartbeat.
    void battito_cursore();

    Log log_;
    OpzioniRedis opzioni_;
    TempiAscolto tempi_;
    CursoreRedis cursore_;
    ConfermeInOrdine conferme_;
    ScrittoreCursore scrittore_{cursore_};
    bool conferme_esplicite_ = false;
    // Entries ever added to the stream up to the read position, when known; and the last
    // (ID, count) pair the server gave, to learn it.
    std::optional<std::uint64_t> voci_al_cursore_;
    std::optional<std::pair<std::string, std::uint64_t>> punto_conteggio_;
    std::optional<std::string> url_;
    std::unique_ptr<ClientRedis> client_;
    std::mutex mutex_client_; // only against `interrompi` from another thread
    std::atomic<bool> credenziali_rifiutate_{false};
};

} // namespace quillmere::feed
