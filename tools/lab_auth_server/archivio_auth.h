#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace quillmere::lab_auth_server {

struct UtenteAuth {
    std::int64_t id = 0;
    std::string email;
    std::string nickname;
    std::string hash_password;
};

struct SessioneServer {
    std::string hash_token;
    std::int64_t utente_id = 0;
    std::string utente_redis;
    std::int64_t scade_il = 0;
    // SHA-256 of the Redis passwords handed out and still accepted, oldest first: enough to
    // create the user again, never the passwords themselves.
    std::vector<std::string> hash_redis = {};
};

struct PortafoglioServer {
    std::string dati; // JSON text as received
    std::int64_t versione = 0;
};

// The service's database: accounts, sessions (tokens only as hashes) and portfolios.
// Every statement is prepared with bound values; safe from any thread.
class ArchivioAuth final {
public:
    static std::unique_ptr<ArchivioAuth> apri(const std::filesystem::path& file,
                                              std::string& errore);
    ~ArchivioAuth();
    ArchivioAuth(const ArchivioAuth&) = delete;
    ArchivioAuth& operator=(const ArchivioAuth&) = delete;

    // False when the e-mail or the nickname is already taken (case-insensitive).
    bool aggiungi_utente(const std::string& email, const std::string& nickname,
                         const std::string& hash_password, std::string& errore);
    // By e-mail or nickname, case-insensitive.
    std::optional<UtenteAuth> trova_utente(const std::string& identificativo);
    std::optional<UtenteAuth> utente(std::int64_t id);
    bool elimina_utente(std::int64_t id);

    bool crea_sessione(const SessioneServer& sessione);
    // The session when it exists, has not expired at `adesso` and its account still exists.
    std::optional<SessioneServer> sessione_valida(const std::string& hash_token,
                                                  std::int64_t adesso);
    // Ends a session at once; its row stays until its Redis user is gone.
    void chiudi_sessione(const std::string& hash_token);
    bool imposta_hash_redis(const std::string& hash_token, const std::vector<std::string>& hash);
    // Sessions not expired nor closed at `adesso` whose account still exists.
    std::vector<SessioneServer> sessioni_attive(std::int64_t adesso);
    void chiudi_sessioni_utente(std::int64_t utente_id);
    void elimina_sessione(const std::string& hash_token);
    // Sessions expired or closed at `adesso`, whose Redis users must go.
    std::vector<SessioneServer> sessioni_da_eliminare(std::int64_t adesso);

    PortafoglioServer portafoglio(std::int64_t utente_id);
    // Stores the document and returns its new version.
    std::optional<std::int64_t> salva_portafoglio(std::int64_t utente_id, const std::string& dati);

    struct EsitoScrittura {
        enum class Tipo { salvato, superato, guasto } tipo = Tipo::guasto;
        // The new version once stored; the current one when the base was superseded.
        std::int64_t versione = 0;
    };
    // Stores the document only while the stored version is still `base` (0: nothing stored
    // yet), in one step with the check, so that of two pushes from the same base one is refused.
    EsitoScrittura salva_portafoglio_se(std::int64_t utente_id, const std::string& dati,
                                        std::int64_t base);

private:
    explicit ArchivioAuth(sqlite3* db);
    bool esegui(const char* sql);
    // The upsert of a portfolio, with the lock held.
    std::optional<std::int64_t> scrivi_portafoglio(std::int64_t utente_id, const std::string& dati);
    // Adds what later versions of the schema added to a database made by an earlier one.
    bool aggiorna_schema();

    sqlite3* db_;
    std::mutex mutex_;
};

} // namespace quillmere::lab_auth_server
