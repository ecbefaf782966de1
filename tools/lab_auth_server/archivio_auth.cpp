#include "archivio_auth.h"

#include <algorithm>
#include <sqlite3.h>

namespace quillmere::lab_auth_server {

namespace {

// One prepared statement, finalised on scope exit.
class Istruzione final {
public:
    // A failed prepare leaves st_ null. lega then does nothing and passo returns SQLITE_ERROR, so
    // callers need to check only the result of passo.
    Istruzione(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) {
            st_ = nullptr;
        }
    }
    // Finalising a null statement is a harmless no-op in SQLite.
    ~Istruzione() { sqlite3_finalize(st_); }
    Istruzione(const Istruzione&) = delete;
    Istruzione& operator=(const Istruzione&) = delete;

    bool valida() const { return st_ != nullptr; }
    // Parameters count from 1. SQLITE_TRANSIENT makes SQLite take its own copy, which is what
    // allows a temporary, such as the result of unisci_hash, to be bound and destroyed before the
    // step.
    Istruzione& lega(int i, const std::string& v) {
        if (st_) {
            sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        }
        return *this;
    }
    Istruzione& lega(int i, std::int64_t v) {
        if (st_) {
            sqlite3_bind_int64(st_, i, v);
        }
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int passo() { return st_ ? sqlite3_step(st_) : SQLITE_ERROR; }
    // Columns count from 0 and may be read only while passo has just returned SQLITE_ROW. The text
    // is fetched before its length, so that the byte count refers to the converted text; NULL
    // becomes an empty string.
    std::string testo(int col) const {
        const auto* p = sqlite3_column_text(st_, col);
        return p ? std::string(reinterpret_cast<const char*>(p),
                               static_cast<size_t>(sqlite3_column_bytes(st_, col)))
                 : std::string();
    }
    std::int64_t intero(int col) const { return sqlite3_column_int64(st_, col); }

private:
    sqlite3_stmt* st_ = nullptr;
};

// Runs at every opening, so each statement has IF NOT EXISTS. That clause leaves an existing table
// as it is: a new column must be added here and in aggiorna_schema. No foreign key ties sessions
// to accounts, which is why the session queries join utenti themselves. NOCASE ignores case for
// ASCII letters only.
constexpr const char* SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS utenti (
  id INTEGER PRIMARY KEY,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  nickname TEXT NOT NULL UNIQUE COLLATE NOCASE,
  hash_password TEXT NOT NULL,
  creato_il INTEGER NOT NULL DEFAULT (strftime('%s','now'))
);
CREATE TABLE IF NOT EXISTS sessioni (
  hash_token TEXT PRIMARY KEY,
  utente_id INTEGER NOT NULL,
  utente_redis TEXT NOT NULL,
  scade_il INTEGER NOT NULL,
  hash_redis TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS sessioni_utente ON sessioni(utente_id);
CREATE TABLE IF NOT EXISTS portafogli (
  utente_id INTEGER PRIMARY KEY,
  dati TEXT NOT NULL,
  versione INTEGER NOT NULL
);
)sql";

// Relies on the column order id, email, nickname, hash_password; a query whose rows are read here
// must select them in that order.
UtenteAuth leggi_utente(const Istruzione& st) {
    return UtenteAuth{st.intero(0), st.testo(1), st.testo(2), st.testo(3)};
}

// leggi_sessione reads these by position, so a change of order has to be made in both. The s.
// prefix obliges the queries to name the table sessioni s.
constexpr const char* COLONNE_SESSIONE =
    "s.hash_token, s.utente_id, s.utente_redis, s.scade_il, s.hash_redis";

// The hashes are stored separated by one blank: they are hexadecimal.
std::string unisci_hash(const std::vector<std::string>& hash) {
    std::string out;
    for (const auto& h : hash) {
        // The blank goes only between entries: "ab" and "cd" give "ab cd", and an empty list gives
        // an empty string.
        out += (out.empty() ? "" : " ") + h;
    }
    return out;
}

std::vector<std::string> dividi_hash(const std::string& testo) {
    std::vector<std::string> out;
    std::size_t inizio = 0;
    while (inizio < testo.size()) {
        // For "ab cd" the first blank is at 2, giving "ab"; the search from 3 finds none, so fine
        // becomes the size, 5, giving "cd", and inizio moves to 6, ending the loop. Repeated
        // blanks yield no empty entries, and an empty text gives an empty list.
        const std::size_t fine = std::min(testo.find(' ', inizio), testo.size());
        if (fine > inizio) {
            out.push_back(testo.substr(inizio, fine - inizio));
        }
        inizio = fine + 1;
    }
    return out;
}

SessioneServer leggi_sessione(const Istruzione& st) {
    return SessioneServer{st.testo(0), st.intero(1), st.testo(2), st.intero(3),
                          dividi_hash(st.testo(4))};
}

std::string con_colonne(const char* prima, const char* dopo) {
    return std::string(prima) + COLONNE_SESSIONE + dopo;
}

// The sessions joined with their users as `da_dove` picks them, the time bound to ?1.
std::vector<SessioneServer> sessioni_con_tempo(sqlite3* db, const char* da_dove,
                                               std::int64_t adesso) {
    // The joined string is a temporary that lasts until the end of this statement, long enough
    // because SQLite has compiled the text by then.
    Istruzione st(db, con_colonne("SELECT ", da_dove).c_str());
    st.lega(1, adesso);
    std::vector<SessioneServer> out;
    while (st.passo() == SQLITE_ROW) {
        out.push_back(leggi_sessione(st));
    }
    return out;
}

} // namespace

std::unique_ptr<ArchivioAuth> ArchivioAuth::apri(const std::filesystem::path& file,
                                                 std::string& errore) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.string().c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually supplies a handle even when opening fails. The message belongs to that
        // handle, so it is copied before the close.
        errore = db ? sqlite3_errmsg(db) : "apertura del database non riuscita";
        sqlite3_close(db);
        return nullptr;
    }
    // A statement that finds the database locked by another connection retries for up to five
    // seconds before it fails.
    sqlite3_busy_timeout(db, 5000);
    // From here the archive owns the handle, and its destructor closes it on the failure path
    // below. The constructor is private, so make_unique could not be used.
    std::unique_ptr<ArchivioAuth> archivio(new ArchivioAuth(db));
    if (!archivio->esegui("PRAGMA journal_mode=WAL;") || !archivio->esegui(SCHEMA) ||
        !archivio->aggiorna_schema()) {
        errore = sqlite3_errmsg(db);
        return nullptr;
    }
    return archivio;
}

ArchivioAuth::ArchivioAuth(sqlite3* db)
    : db_(db) {}

ArchivioAuth::~ArchivioAuth() {
    sqlite3_close(db_);
}

bool ArchivioAuth::esegui(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool ArchivioAuth::aggiorna_schema() {
    // Preparing the query fails if the column is missing, which is the whole test: it is never
    // stepped. The temporary statement is finalised before the ALTER TABLE runs.
    if (Istruzione(db_, "SELECT hash_redis FROM sessioni LIMIT 0").valida()) {
        return true;
    }
    return esegui("ALTER TABLE sessioni ADD COLUMN hash_redis TEXT NOT NULL DEFAULT ''");
}

bool ArchivioAuth::aggiungi_utente(const std::string& email, const std::string& nickname,
                                   const std::string& hash_password, std::string& errore) {
    // Held over both the check and the insert, so two threads cannot pass the check together. The
    // UNIQUE constraints compare e-mail with e-mail and nickname with nickname; only the query
    // catches a nickname equal to somebody's e-mail.
    const std::lock_guard lock(mutex_);
    // A nickname may not be another account's e-mail and the other way round.
    Istruzione presente(db_,
                        "SELECT 1 FROM utenti WHERE email IN (?1, ?2) OR nickname IN (?1, ?2)");
    presente.lega(1, email).lega(2, nickname);
    if (presente.passo() == SQLITE_ROW) {
        errore = "Esiste gia' un account con questa email o questo nickname.";
        return false;
    }
    Istruzione st(db_, "INSERT INTO utenti (email, nickname, hash_password) VALUES (?1, ?2, ?3)");
    st.lega(1, email).lega(2, nickname).lega(3, hash_password);
    if (st.passo() != SQLITE_DONE) {
        errore = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

std::optional<UtenteAuth> ArchivioAuth::trova_utente(const std::string& identificativo) {
    const std::lock_guard lock(mutex_);
    Istruzione st(db_, "SELECT id, email, nickname, hash_password FROM utenti "
                       "WHERE email = ?1 OR nickname = ?1 LIMIT 1");
    st.lega(1, identificativo);
    if (st.passo() != SQLITE_ROW) {
        return std::nullopt;
    }
    return leggi_utente(st);
}

std::optional<UtenteAuth> ArchivioAuth::utente(std::int64_t id) {
    const std::lock_guard lock(mutex_);
    Istruzione st(db_, "SELECT id, email, nickname, hash_password FROM utenti WHERE id = ?1");
    st.lega(1, id);
    if (st.passo() != SQLITE_ROW) {
        return std::nullopt;
    }
    return leggi_utente(st);
}

bool ArchivioAuth::elimina_utente(std::int64_t id) {
    const std::lock_guard lock(mutex_);
    // The sessions are expired rather than deleted, because their rows hold the names of the Redis
    // users that still have to be removed.
    Istruzione sessioni(db_, "UPDATE sessioni SET scade_il = 0 WHERE utente_id = ?1");
    sessioni.lega(1, id);
    sessioni.passo();
    Istruzione portafoglio(db_, "DELETE FROM portafogli WHERE utente_id = ?1");
    portafoglio.lega(1, id);
    portafoglio.passo();
    Istruzione st(db_, "DELETE FROM utenti WHERE id = ?1");
    st.lega(1, id);
    // sqlite3_changes reports on the latest completed change, so the step must come first, as &&
    // ensures. An id that matches no account gives false.
    return st.passo() == SQLITE_DONE && sqlite3_changes(db_) > 0;
}

bool ArchivioAuth::crea_sessione(const SessioneServer& s) {
    const std::lock_guard lock(mutex_);
    Istruzione st(db_, "INSERT INTO sessioni (hash_token, utente_id, utente_redis, scade_il, "
                       "hash_redis) VALUES (?1, ?2, ?3, ?4, ?5)");
    st.lega(1, s.hash_token)
        .lega(2, s.utente_id)
        .lega(3, s.utente_redis)
        .lega(4, s.scade_il)
        .lega(5, unisci_hash(s.hash_redis));
    return st.passo() == SQLITE_DONE;
}

std::optional<SessioneServer> ArchivioAuth::sessione_valida(const std::string& hash_token,
                                                            std::int64_t adesso) {
    const std::lock_guard lock(mutex_);
    // The inner join drops a session whose account is gone. The comparison is strict: a session
    // with scade_il 100 is valid at 99 and no longer at 100.
    Istruzione st(db_, con_colonne("SELECT ", " FROM sessioni s JOIN utenti u ON u.id = "
                                              "s.utente_id WHERE s.hash_token = ?1 AND "
                                              "s.scade_il > ?2")
                           .c_str());
    st.lega(1, hash_token).lega(2, adesso);
    if (st.passo() != SQLITE_ROW) {
        return std::nullopt;
    }
    return leggi_sessione(st);
}

void ArchivioAuth::chiudi_sessione(const std::string& hash_token) {
    const std::lock_guard lock(mutex_);
    Istruzione st(db_, "UPDATE sessioni SET scade_il = 0 WHERE hash_token = ?1");
    st.lega(1, hash_token);
    st.passo();
}

bool ArchivioAuth::imposta_hash_redis(const std::string& hash_token,
                                      const std::vector<std::string>& hash) {
    const std::lock_guard lock(mutex_);
    Istruzione st(db_, "UPDATE sessioni SET hash_redis = ?2 WHERE hash_token = ?1");
    st.lega(1, hash_token).lega(2, unisci_hash(hash));
    // SQLITE_DONE only says that the statement ran; a token that matches no row also gives true.
    return st.passo() == SQLITE_DONE;
}

std::vector<SessioneServer> ArchivioAuth::sessioni_attive(std::int64_t adesso) {
    const std::lock_guard lock(mutex_);
    return sessioni_con_tempo(
        db_, " FROM sessioni s JOIN utenti u ON u.id = s.utente_id WHERE s.scade_il > ?1", adesso);
}

void ArchivioAuth::chiudi_sessioni_utente(std::int64_t utente_id) {
    const std::lock_guard lock(mutex_);
    Istruzione st(db_, "UPDATE sessioni SET scade_il = 0 WHERE utente_id = ?1");
    st.lega(1, utente_id);
    st.passo();
}

void ArchivioAuth::elimina_sessione(const std::string& hash_token) {
    const std::lock_guard lock(mutex_);
    // The row is the record of which Redis user belongs to the session, so delete that user before
    // calling this.
    Istruzione st(db_, "DELETE FROM sessioni WHERE hash_token = ?1");
    st.lega(1, hash_token);
    st.passo();
}

std::vector<SessioneServer> ArchivioAuth::sessioni_da_eliminare(std::int64_t adesso) {
    const std::lock_guard lock(mutex_);
    // The LEFT JOIN keeps sessions without an account, whose u.id is NULL. Together with the
    // strict comparison in sessioni_attive this splits the rows in two: at 100, an expiry of 100
    // is listed here and 101 there, if the account exists.
    return sessioni_con_tempo(db_,
                              " FROM sessioni s LEFT JOIN utenti u ON u.id = s.utente_id "
                              "WHERE s.scade_il <= ?1 OR u.id IS NULL",
                              adesso);
}

PortafoglioServer ArchivioAuth::portafoglio(std::int64_t utente_id) {
    const std::lock_guard lock(mutex_);
    Istruzione st(db_, "SELECT dati, versione FROM portafogli WHERE utente_id = ?1");
    st.lega(1, utente_id);
    if (st.passo() != SQLITE_ROW) {
        // A user who has saved nothing gets empty dati and version 0; the first save returns 1.
        return {};
    }
    return PortafoglioServer{st.testo(0), st.intero(1)};
}

std::optional<std::int64_t> ArchivioAuth::salva_portafoglio(std::int64_t utente_id,
                                                            const std::string& dati) {
    const std::lock_guard lock(mutex_);
    return scrivi_portafoglio(utente_id, dati);
}

ArchivioAuth::EsitoScrittura ArchivioAuth::salva_portafoglio_se(std::int64_t utente_id,
                                                                const std::string& dati,
                                                                std::int64_t base) {
    const std::lock_guard lock(mutex_);
    std::int64_t attuale = 0;
    {
        Istruzione st(db_, "SELECT versione FROM portafogli WHERE utente_id = ?1");
        st.lega(1, utente_id);
        if (st.passo() == SQLITE_ROW) {
            attuale = st.intero(0);
        }
    }
    if (attuale != base) {
        return {EsitoScrittura::Tipo::superato, attuale};
    }
    const auto versione = scrivi_portafoglio(utente_id, dati);
    if (!versione) {
        return {};
    }
    return {EsitoScrittura::Tipo::salvato, *versione};
}

std::optional<std::int64_t> ArchivioAuth::scrivi_portafoglio(std::int64_t utente_id,
                                                             const std::string& dati) {
    Istruzione st(db_, "INSERT INTO portafogli (utente_id, dati, versione) VALUES (?1, ?2, 1) "
                       "ON CONFLICT(utente_id) DO UPDATE SET dati = excluded.dati, "
                       "versione = versione + 1 RETURNING versione");
    st.lega(1, utente_id).lega(2, dati);
    if (st.passo() != SQLITE_ROW) {
        return std::nullopt;
    }
    const std::int64_t versione = st.intero(0);
    if (st.passo() != SQLITE_DONE) {
        return std::nullopt;
    }
    return versione;
}

} // namespace quillmere::lab_auth_server
