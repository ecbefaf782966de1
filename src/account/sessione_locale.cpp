/*
 * Keeps the remembered sign-in as one JSON file in the user's data folder. Loading, saving and
 * deleting all find the file through percorso_sessione, which goes through _cartella_dati and so
 * creates the folder and brings over older files first. Saving encrypts the token with
 * platform::proteggi_segreto and loading reverses it, so the token is in the clear only in memory.
 * Failures of these file operations are logged or give an empty result.
 */
#include "account/sessione_locale.h"

#include "base/campi_json.h"
#include "base/log.h"
#include "platform/cartelle.h"
#include "platform/file_atomico.h"
#include "platform/protezione.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace quillmere::account {

namespace fs = std::filesystem;

namespace {

constexpr const char* NOME_FILE = "sessione_lab.json";
// The protected token lives under a key of its own; `token` is only read (older files).
constexpr const char* CHIAVE_TOKEN_PROTETTO = "token_protetto";

// Copies over any existing target and carries the modification time along, since copy_file does
// not promise to keep it. False when either step fails.
bool copia_con_data(const fs::path& da, const fs::path& a) {
    std::error_code err;
    if (!fs::copy_file(da, a, fs::copy_options::overwrite_existing, err)) {
        return false;
    }
    const auto quando = fs::last_write_time(da, err);
    if (err) {
        return false;
    }
    fs::last_write_time(a, quando, err);
    return !err;
}

} // namespace

// A session file in the new folder marks the migration as done. Until there is one, each call runs
// again and skips what has already been copied.
void _migra_appdata_da_legacy(const fs::path& vecchia, const fs::path& nuova) {
    std::error_code err;
    if (!fs::is_directory(vecchia, err) || fs::exists(nuova / NOME_FILE, err)) {
        return;
    }
    fs::create_directories(nuova, err);
    if (err) {
        return;
    }
    // symlink_status does not follow links, so only real files are copied, here and in the loop.
    // The session file goes first, so it has already arrived if a later copy stops the work.
    if (fs::is_regular_file(fs::symlink_status(vecchia / NOME_FILE, err))) {
        if (!copia_con_data(vecchia / NOME_FILE, nuova / NOME_FILE)) {
            return;
        }
    }
    fs::directory_iterator it(vecchia, err);
    if (err) {
        return;
    }
    for (const fs::directory_iterator fine; it != fine; it.increment(err)) {
        if (err) {
            return;
        }
        const fs::path sorgente = it->path();
        if (!fs::is_regular_file(fs::symlink_status(sorgente, err))) {
            continue;
        }
        const fs::path destinazione = nuova / sorgente.filename();
        // Files already in the new folder win, including the session just copied. Asking without
        // following links also counts a dangling link as taken.
        if (fs::exists(fs::symlink_status(destinazione, err))) {
            continue;
        }
        if (!copia_con_data(sorgente, destinazione)) {
            return;
        }
    }
}

// Runs on every path lookup, so it has to stay cheap and repeatable. If the user's temporary
// folder is not available either, the first path is returned although it could not be created.
fs::path _cartella_dati() {
    const fs::path base = platform::cartella_dati_utente();
    fs::path cartella = base / "Quillmere";
    std::error_code err;
    fs::create_directories(cartella, err);
    if (err) {
        // The session holds a token: never a temporary folder other users share.
        if (const auto temp = platform::cartella_temporanea_utente()) {
            cartella = *temp;
        }
    }
    _migra_appdata_da_legacy(base / "Brackwell", cartella);
    return cartella;
}

fs::path percorso_sessione() {
    return _cartella_dati() / NOME_FILE;
}

// Gives nothing when the file is missing, is not a JSON object, or lacks an email or a usable
// token, so a caller gets either a complete session or none.
std::optional<nlohmann::ordered_json> carica_sessione_locale() {
    std::ifstream file(percorso_sessione(), std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::stringstream contenuto;
    contenuto << file.rdbuf();
    const auto letto = nlohmann::ordered_json::parse(contenuto.str(), nullptr, false);
    if (letto.is_discarded() || !letto.is_object()) {
        return std::nullopt;
    }
    const std::string email = testo_campo(letto, "email");
    std::string token;
    // A protected token that cannot be opened, for example after the key has changed, leaves
    // `token` empty and falls through to the plain field of older files.
    if (const std::string protetto = testo_campo(letto, CHIAVE_TOKEN_PROTETTO); !protetto.empty()) {
        if (auto chiaro = platform::sproteggi_segreto(protetto)) {
            token = std::move(*chiaro);
        }
    }
    if (token.empty()) {
        token = testo_campo(letto, "token");
    }
    if (email.empty() || token.empty()) {
        return std::nullopt;
    }
    nlohmann::ordered_json sessione = nlohmann::ordered_json::object();
    sessione["email"] = email;
    sessione["token"] = token;
    // The key is present in the result either way: a missing or non-numeric expiry becomes null.
    const auto scade = letto.find("scade_il");
    sessione["scade_il"] =
        scade != letto.end() && scade->is_number() ? *scade : nlohmann::ordered_json();
    return sessione;
}

// Not remembering also deletes what an earlier sign-in stored, so no stale session is restored at
// the next start.
void salva_sessione_locale(const SessioneAuth& sessione, bool ricorda) {
    if (!ricorda) {
        cancella_sessione_locale();
        return;
    }
    // Protection comes before any writing, so a failure here leaves no half-made file. The earlier
    // session is removed too, as it may belong to another account.
    const auto protetto = platform::proteggi_segreto(sessione.token);
    if (!protetto) {
        // Never store the token in the clear: the session is simply not remembered.
        log_riga("[lab_auth] Protezione del token non disponibile: sessione non memorizzata.");
        cancella_sessione_locale();
        return;
    }
    nlohmann::ordered_json oggetto = nlohmann::ordered_json::object();
    oggetto["email"] = sessione.email;
    oggetto[CHIAVE_TOKEN_PROTETTO] = *protetto;
    oggetto["scade_il"] =
        sessione.scade_il ? nlohmann::ordered_json(*sessione.scade_il) : nlohmann::ordered_json();
    // Invalid UTF-8 in the email is replaced; the default handler would throw and break the
    // sign-in over a file that is optional.
    const std::string testo =
        oggetto.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
    // Created readable by the user alone, never widened for a moment.
    std::string errore;
    if (!platform::scrivi_file_atomico(percorso_sessione(), testo, &errore, true)) {
        log_riga("[lab_auth] Salvataggio della sessione non riuscito: " + errore);
    }
}

void cancella_sessione_locale() {
    std::error_code err;
    fs::remove(percorso_sessione(), err);
}

} // namespace quillmere::account
