#include "base/vornic_config.h"

#include "base/annidamento_json.h"
#include "base/log.h"
#include "base/versione.h"
#include "platform/cartelle.h"
#include "platform/file_atomico.h"
#include "platform/segreti.h"
#include "platform/tipo_build.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace quillmere::base {

namespace fs = std::filesystem;

namespace {

// Far deeper than any setting; a deeper file would overflow the stack when copied.
constexpr int ANNIDAMENTO_MASSIMO_CONFIG = 256;

constexpr const char* CHIAVE_API = "risultati_api_key";

// Keeps a load and a save in this process from overlapping; other processes are not held off by
// it.
std::mutex& mutex_file() {
    static std::mutex m;
    return m;
}

// ordered_json keeps insertion order, so this is also the order of the keys in the file. A key
// left out here would be absent from a loaded record unless the file has it.
Config crea_default() {
    Config c = Config::object();
    c["budget"] = 100.0;
    c["precisione_stake_euro"] = 1.0;
    c["soglia_profitto_minimo_locale"] = 0.0;
    c["cooldown_locale_secondi"] = 120;
    c["soglia_freschezza_minuti"] = 5;
    c["evidenza_nuove_secondi"] = 10;
    c["inizio_vicino_minuti"] = 60;
    c["solo_inizio_vicino"] = false;
    c["notifica_desktop_attiva"] = false;
    c["audio_attivo"] = true;
    c["suono_notifica"] = "tada";
    c["apri_browser_automatico"] = false;
    c["nascondi_niche_sport"] = false;
    c["protezione_puntate_attiva"] = true;
    c["sport_esclusi"] = Config::array();
    c["bookmaker_esclusi"] = Config::array();
    c["mercati_esclusi"] = Config::array();
    c["sport_noti"] = Config::array();
    c["bookmaker_noti"] = Config::array();
    c["mercati_noti"] = Config::array();
    c["sport_etichette"] = Config::object();
    c["mercati_etichette"] = Config::object();
    c["bookmaker_etichette"] = Config::object();
    c[CHIAVE_API] = "";
    c["risultati_api_provider"] = "auto";
    c["risultati_soglia_match"] = 0.78;
    // Where each result source is asked; an empty base address leaves that source out.
    c["risultati_url_diretta"] = "https://www.diretta.it";
    c["risultati_referer_diretta"] = "https://www.diretta.it/";
    c["risultati_token_diretta"] = "";
    c["risultati_url_livescore"] = "https://prod-public-api.livescore.com";
    c["risultati_referer_livescore"] = "https://www.livescore.com/";
    c["risultati_url_fotmob"] = "https://www.fotmob.com";
    c["risultati_referer_fotmob"] = "https://www.fotmob.com/";
    c["risultati_url_sofascore"] = "https://api.sofascore.com";
    c["risultati_referer_sofascore"] = "https://www.sofascore.com/";
    c["risultati_origin_sofascore"] = "https://www.sofascore.com";
    c["risultati_url_aiscore"] = "https://api.aiscore.com";
    c["risultati_referer_aiscore"] = "https://www.aiscore.com/";
    c["risultati_origin_aiscore"] = "https://www.aiscore.com";
    c["risultati_url_futbol24"] = "https://www.futbol24.com";
    c["risultati_referer_futbol24"] = "https://www.futbol24.com/";
    c["risultati_url_scoremer"] = "https://www.scoremer.com";
    c["risultati_referer_scoremer"] = "https://www.scoremer.com/";
    c["risultati_url_apisports"] = "https://v3.football.api-sports.io";
    c["risultati_url_rapidapi"] = "https://api-football-v1.p.rapidapi.com";
    c["risultati_host_rapidapi"] = "api-football-v1.p.rapidapi.com";
    c["portafoglio_chiedi_dopo_click"] = true;
    c["copertura_emergenza_su_scoperta"] = true;
    c["tema_ui"] = "notte";
    c["preferisci_book_conti"] = true;
    c["auth_api_url"] = DEFAULT_AUTH_API_URL_BUILD;
    return c;
}

// Matches a name against a pattern with at most one working `*`. For
// "vornic_portafoglio_lab*.json" the fixed parts have 22 and 5 characters, so a name needs at
// least 27; this length test keeps the two parts from overlapping in a short name.
bool corrisponde(const std::string& nome, const std::string& schema) {
    const auto stella = schema.find('*');
    if (stella == std::string::npos) {
        return nome == schema;
    }
    const std::string prima = schema.substr(0, stella);
    const std::string dopo = schema.substr(stella + 1);
    return nome.size() >= prima.size() + dopo.size() && nome.compare(0, prima.size(), prima) == 0 &&
           nome.compare(nome.size() - dopo.size(), dopo.size(), dopo) == 0;
}

// fs::equivalent needs existing paths, and the destination may not exist yet; comparing the
// resolved paths covers that case.
bool stessa_cartella(const fs::path& a, const fs::path& b) {
    std::error_code err;
    if (fs::equivalent(a, b, err)) {
        return true;
    }
    return fs::weakly_canonical(a, err) == fs::weakly_canonical(b, err);
}

// An unset variable gives an empty string, since a std::string must not be built from a null
// pointer.
std::string testo_variabile(const char* nome) {
    const char* v = std::getenv(nome);
    return v ? std::string(v) : std::string();
}

// Moves a key found in the file into protected storage; the key itself is never logged.
// True once the protected storage holds it.
bool sposta_chiave_in_archivio(const std::string& chiave) {
    // A key that is already stored needs no second write.
    const auto salvata = platform::leggi_segreto(CHIAVE_API);
    if (salvata && *salvata == chiave) {
        return true;
    }
    if (!platform::salva_segreto(CHIAVE_API, chiave)) {
        log_riga("[vornic_config] Archivio protetto non disponibile: chiave API non salvata.");
        return false;
    }
    return true;
}

} // namespace

// Built once and shared; a caller that wants other values has to copy it, as carica does.
const Config& valori_default() {
    static const Config valori = crea_default();
    return valori;
}

void migra_da_cartella_exe(const fs::path& sorgente, const fs::path& destinazione) {
    std::error_code err;
    if (fs::exists(destinazione / NOME_FILE_CONFIG, err) || err) {
        return;
    }
    if (stessa_cartella(sorgente, destinazione)) {
        return;
    }
    fs::create_directories(destinazione, err);
    if (err) {
        return;
    }
    std::vector<fs::path> presenti;
    for (fs::directory_iterator it(sorgente, err), fine; !err && it != fine; it.increment(err)) {
        std::error_code err_tipo;
        if (it->is_regular_file(err_tipo)) {
            presenti.push_back(it->path());
        }
    }
    if (err) {
        return;
    }
    std::sort(presenti.begin(), presenti.end());
    for (const char* schema : {"vornic_config_lab.json", "vornic_portafoglio_lab*.json",
                               "gui_client_log.txt", "gui_client_crash.txt"}) {
        for (const auto& file : presenti) {
            const std::string nome = file.filename().string();
            if (!corrisponde(nome, schema)) {
                continue;
            }
            const fs::path meta = destinazione / nome;
            if (fs::exists(meta, err) || err) {
                if (err) {
                    return;
                }
                continue;
            }
            fs::copy_file(file, meta, fs::copy_options::none, err);
            if (err) {
                return;
            }
            const auto quando = fs::last_write_time(file, err);
            if (!err) {
                fs::last_write_time(meta, quando, err);
            }
            if (err) {
                return;
            }
        }
    }
}

fs::path _cartella_exe() {
    return platform::cartella_eseguibile();
}

fs::path _cartella_base() {
    const auto cartella = platform::cartella_quillmere();
    if (!cartella) {
        throw std::runtime_error("Impossibile creare la cartella dei dati di Quillmere (" +
                                 (platform::cartella_dati_utente() / "Quillmere").string() + ").");
    }
    if (platform::tipo_build() == platform::TipoBuild::installata) {
        // Once per run and folder pair: every module asks for the folder, often.
        static std::mutex m;
        static std::set<std::pair<fs::path, fs::path>> fatte;
        const std::lock_guard lock(m);
        if (fatte.emplace(_cartella_exe(), *cartella).second) {
            migra_da_cartella_exe(_cartella_exe(), *cartella);
        }
    }
    return *cartella;
}

fs::path PERCORSO_CONFIG() {
    static std::mutex m;
    static std::optional<fs::path> percorso;
    static std::string chiave;
    const std::lock_guard lock(m);
    // The line break keeps the two parts apart: without it "ab" + "c" and "a" + "bc" would give
    // the same key.
    const std::string ora = testo_variabile("LOCALAPPDATA") + '\n' + _cartella_exe().string();
    if (!percorso || ora != chiave) {
        // If _cartella_base throws, neither variable changes and the next call tries again.
        percorso = _cartella_base() / NOME_FILE_CONFIG;
        chiave = ora;
    }
    return *percorso;
}

Config carica() {
    fs::path percorso;
    try {
        percorso = PERCORSO_CONFIG();
    } catch (const std::exception& e) {
        log_riga(std::string("[vornic_config] ") + e.what() + " Uso i valori di default.");
        return valori_default();
    }
    Config dal_file;
    {
        const std::lock_guard lock(mutex_file());
        std::error_code err;
        // Only a certain absence is the quiet case; when the check itself fails, the opening below
        // decides and its failure is logged.
        if (!fs::exists(percorso, err) && !err) {
            return valori_default();
        }
        try {
            std::ifstream in(percorso, std::ios::binary);
            if (!in) {
                throw std::runtime_error("apertura non riuscita");
            }
            const std::string testo((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
            if (in.bad()) {
                throw std::runtime_error("lettura non riuscita");
            }
            // Tested on the raw text, before parse builds the nested values.
            if (!annidamento_entro(testo, ANNIDAMENTO_MASSIMO_CONFIG)) {
                throw std::runtime_error("annidamento oltre " +
                                         std::to_string(ANNIDAMENTO_MASSIMO_CONFIG) + " livelli");
            }
            dal_file = Config::parse(testo);
            // A file holding just `null` counts as one without settings.
            if (dal_file.is_null()) {
                dal_file = Config::object();
            }
            if (!dal_file.is_object()) {
                throw std::runtime_error("il contenuto non e' un oggetto JSON");
            }
        } catch (const std::exception& e) {
            log_riga("[vornic_config] " + percorso.string() + " illeggibile (" + e.what() +
                     "), uso i valori di default.");
            return valori_default();
        }
    }
    Config config = valori_default();
    // Top-level values replace the defaults whole, with no merging inside lists or objects:
    // {"budget": 50} changes the budget and leaves the rest, and a key without a default is
    // appended.
    for (auto& [chiave, valore] : dal_file.items()) {
        config[chiave] = std::move(valore);
    }
    auto& chiave_api = config[CHIAVE_API];
    if (chiave_api.is_string() && !chiave_api.get_ref<const std::string&>().empty()) {
        // A key typed into the file by hand leaves it at once; it stays only when the
        // protected storage could not take it, so that nothing is lost.
        if (sposta_chiave_in_archivio(chiave_api.get<std::string>())) {
            // salva writes the file again with the key blanked. If that fails, the record in hand
            // is still complete, so the error is only logged.
            try {
                salva(config);
            } catch (const std::exception& e) {
                log_riga(std::string("[vornic_config] ") + e.what());
            }
        }
    } else if (chiave_api.is_string()) {
        // An empty string is what salva leaves in the file: the key is then filled in from
        // protected storage, if one is there.
        if (auto salvata = platform::leggi_segreto(CHIAVE_API)) {
            chiave_api = std::move(*salvata);
        }
    }
    return config;
}

void salva(const Config& config) {
    if (!config.is_object()) {
        // Written, it would cost the user every setting at the next start.
        throw std::runtime_error("Configurazione non valida: non salvata.");
    }
    // The key is blanked in this copy, so the caller's record keeps it.
    Config da_scrivere = config;
    {
        auto it = da_scrivere.find(CHIAVE_API);
        if (it != da_scrivere.end() && it->is_string()) {
            const std::string chiave = it->get<std::string>();
            const auto salvata = platform::leggi_segreto(CHIAVE_API);
            // Protected storage is written only on a difference: an equal stored key, or an empty
            // key with none stored, needs nothing, while an empty key over a stored one is passed
            // on. A refusal is logged, not thrown, so the other settings still get written.
            if (!(salvata ? *salvata == chiave : chiave.empty()) &&
                !platform::salva_segreto(CHIAVE_API, chiave)) {
                log_riga(
                    "[vornic_config] Archivio protetto non disponibile: chiave API non salvata.");
            }
            *it = "";
        }
    }
    // The replace handler puts U+FFFD in place of invalid UTF-8, where the default handler would
    // throw.
    const std::string testo = da_scrivere.dump(2, ' ', false, Config::error_handler_t::replace);
    const fs::path percorso = PERCORSO_CONFIG();
    const std::lock_guard lock(mutex_file());
    std::error_code err;
    // This error is not looked at; the write that follows reports its own.
    fs::create_directories(percorso.parent_path(), err);
    std::string errore;
    // The user's own settings: readable by the user alone.
    if (!platform::scrivi_file_atomico(percorso, testo, &errore, true)) {
        throw std::runtime_error("Impossibile salvare la configurazione: " + errore);
    }
}

} // namespace quillmere::base
