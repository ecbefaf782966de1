#include "portfolio/archivio.h"

#include "base/annidamento_json.h"
#include "base/cartella_dati.h"
#include "base/log.h"
#include "base/testo.h"
#include "portfolio/errore_portafoglio.h"
#include "portfolio/file_portafoglio.h"
#include "portfolio/testo_json.h"

#include <cstdint>
#include <mutex>
#include <system_error>

#include <QDateTime>
#include <QString>

namespace quillmere::portfolio {

namespace {

// Deeper nesting than any document of ours needs; copying or writing it would exhaust the stack.
constexpr int ANNIDAMENTO_MASSIMO = 1000;

struct StatoArchivio {
    std::recursive_mutex lock;
    std::filesystem::path percorso;
    FilePortafoglio file_lock;
    std::mutex lock_hook;
    HookSalvataggio hook;
    // A file that could not be kept aside: no save may replace it.
    std::filesystem::path da_non_sovrascrivere;
};

StatoArchivio& _stato() {
    static StatoArchivio stato;
    return stato;
}

thread_local int t_profondita = 0;
thread_local std::optional<Documento> t_hook_in_sospeso;

std::filesystem::path _con_estensione(std::filesystem::path p, const char* estensione) {
    p.replace_extension(estensione);
    return p;
}

// Takes the lock file of the current path for the outermost holder of the store lock.
void _blocca_file() {
    StatoArchivio& s = _stato();
    if (!s.file_lock.bloccato()) {
        s.file_lock.blocca(_con_estensione(percorso_file(), ".lock"));
    }
}

void _chiama_hook(const Documento& documento) {
    HookSalvataggio hook;
    {
        const std::lock_guard g(_stato().lock_hook);
        hook = _stato().hook;
    }
    if (!hook) {
        return;
    }
    try {
        hook(documento);
    } catch (const std::exception& e) {
        log_riga(std::string("[vornic_portafoglio] hook di salvataggio fallito: ") + e.what());
    } catch (...) {
        log_riga("[vornic_portafoglio] hook di salvataggio fallito.");
    }
}

void _scrivi(const Documento& documento) {
    if (!documento.is_object()) {
        throw ErroreFilePortafoglio("documento del portafoglio non valido: non salvato");
    }
    const std::filesystem::path percorso = percorso_file();
    _blocca_file();
    std::error_code err;
    if (percorso == _stato().da_non_sovrascrivere && std::filesystem::exists(percorso, err)) {
        throw ErroreFilePortafoglio("salvataggio del portafoglio rifiutato: il file " +
                                    percorso.string() +
                                    " non si legge e non e' stato possibile conservarne una copia");
    }
    if (!percorso.parent_path().empty()) {
        std::filesystem::create_directories(percorso.parent_path(), err);
    }
    try {
        FilePortafoglio::scrivi_atomico(percorso, _con_estensione(percorso, ".tmp"),
                                        testo_documento(documento));
    } catch (const std::exception& e) {
        throw ErroreFilePortafoglio(std::string("salvataggio del portafoglio non riuscito: ") +
                                    e.what());
    }
}

// Moves (or copies) the file aside as "<name>.<motivo>-AAAAMMGG-HHMMSS.json" so that the next
// save cannot destroy what it held. When that fails, saves to this file are refused instead.
bool _conserva_file(const std::filesystem::path& percorso, const char* motivo, bool copia) {
    const QString quando = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const std::string base = percorso.stem().string() + "." + motivo + "-" + quando.toStdString();
    std::filesystem::path destinazione;
    std::error_code err;
    for (int n = 1;; ++n) {
        const std::string nome = n == 1 ? base : base + "-" + std::to_string(n);
        destinazione = percorso.parent_path() / (nome + ".json");
        if (!std::filesystem::exists(destinazione, err)) {
            break;
        }
    }
    if (!copia) {
        std::filesystem::rename(percorso, destinazione, err);
    }
    if (copia || err) {
        err.clear();
        std::filesystem::copy_file(percorso, destinazione, err);
    }
    if (err) {
        log_riga("[vornic_portafoglio] impossibile conservare il file precedente " +
                 percorso.string() + ": " + err.message());
        _stato().da_non_sovrascrivere = percorso;
        return false;
    }
    log_riga("[vornic_portafoglio] file precedente conservato come " + destinazione.string());
    return true;
}

// A stored value that is "nothing" in the eyes of every device: null, false, 0, "", [] or {}.
bool _vuoto_o_nullo(const Documento& v) {
    return v.is_null() || (v.is_boolean() && !v.get<bool>()) ||
           (v.is_number() && v.get<double>() == 0.0) ||
           (v.is_string() && v.get_ref<const std::string&>().empty()) ||
           ((v.is_array() || v.is_object()) && v.empty());
}

std::int64_t _intero_sync(const Documento& v) {
    if (v.is_number_integer()) {
        return v.get<std::int64_t>();
    }
    if (const auto n = _valore_numero(v); n && *n > -9.2e18 && *n < 9.2e18) {
        return static_cast<std::int64_t>(*n);
    }
    if (v.is_boolean()) {
        return v.get<bool>() ? 1 : 0;
    }
    return 0;
}

} // namespace

std::string _slug_email(std::string_view email) {
    std::string slug;
    bool in_corsa = false;
    for (const char c : minuscolo(rifila(email))) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            slug.push_back(c);
            in_corsa = false;
        } else if (!in_corsa) {
            slug.push_back('_');
            in_corsa = true;
        }
    }
    const auto inizio = slug.find_first_not_of('_');
    if (inizio == std::string::npos) {
        return "account";
    }
    const auto fine = slug.find_last_not_of('_');
    return slug.substr(inizio, fine - inizio + 1);
}

std::filesystem::path imposta_percorso_per_account(std::optional<std::string_view> email) {
    const BloccoArchivio blocco;
    std::filesystem::path percorso = cartella_base();
    if (!email || rifila(*email).empty()) {
        percorso /= _NOME_FILE_DEFAULT;
    } else {
        percorso /= "vornic_portafoglio_lab_" + _slug_email(*email) + ".json";
    }
    imposta_percorso_file(percorso);
    return percorso;
}

void imposta_percorso_file(const std::filesystem::path& percorso) {
    const BloccoArchivio blocco;
    StatoArchivio& s = _stato();
    if (percorso != s.percorso) {
        // A holder on this thread keeps the old file's lock until it releases the store.
        s.percorso = percorso;
    }
}

std::filesystem::path percorso_file() {
    const BloccoArchivio blocco;
    StatoArchivio& s = _stato();
    if (s.percorso.empty()) {
        s.percorso = cartella_base() / _NOME_FILE_DEFAULT;
    }
    return s.percorso;
}

std::string testo_documento(const Documento& documento) {
    return testo_json(documento);
}

Documento carica() {
    const BloccoArchivio blocco;
    const std::filesystem::path percorso = percorso_file();
    std::error_code err;
    if (!std::filesystem::exists(percorso, err) && !err) {
        return documento_vuoto();
    }
    _blocca_file();
    Documento letto;
    _stato().da_non_sovrascrivere.clear();
    try {
        const std::string testo = FilePortafoglio::leggi(percorso);
        if (!base::annidamento_entro(testo, ANNIDAMENTO_MASSIMO)) {
            throw std::runtime_error("annidamento troppo profondo");
        }
        letto = Documento::parse(testo);
    } catch (const std::exception& e) {
        log_riga(std::string("[vornic_portafoglio] file illeggibile (") + e.what() +
                 "), uso vuoto.");
        _conserva_file(percorso, "illeggibile", false);
        return documento_vuoto();
    }
    if (!letto.is_object()) {
        _conserva_file(percorso, "non-oggetto", false);
        return documento_vuoto();
    }
    if (letto.find("_sync_versione") == letto.end()) {
        log_riga("[vornic_portafoglio] dati pre-sync trovati, reset a vuoto.");
        _conserva_file(percorso, "pre-sync", false);
        return documento_vuoto();
    }

    Documento documento = documento_vuoto();
    bool scartato = false;
    auto prendi = [&](const char* chiave, bool oggetto) {
        const auto it = letto.find(chiave);
        if (it == letto.end()) {
            return;
        }
        if (oggetto ? it->is_object() : it->is_array()) {
            documento[chiave] = std::move(*it);
        } else if (!_vuoto_o_nullo(*it)) {
            scartato = true;
        }
    };
    prendi("conti", true);
    prendi("sessioni", false);
    prendi("movimenti", false);
    if (const auto it = letto.find("version"); it != letto.end()) {
        documento["version"] = std::move(*it);
    }
    documento["_sync_versione"] = _intero_sync(letto["_sync_versione"]);
    letto = nullptr;

    const bool conservato = !scartato || _conserva_file(percorso, "forme-scartate", true);
    const bool migrato = _migra_documento(documento);
    if ((migrato || scartato) && conservato) {
        try {
            _scrivi(documento);
        } catch (const std::exception& e) {
            log_riga(std::string("[vornic_portafoglio] ") + e.what());
        }
    }
    return documento;
}

void salva(const Documento& documento) {
    {
        const BloccoArchivio blocco;
        _scrivi(documento);
        if (t_profondita > 1) {
            t_hook_in_sospeso = documento;
            return;
        }
    }
    _chiama_hook(documento);
}

void salva_silenziosa(const Documento& documento) {
    const BloccoArchivio blocco;
    _scrivi(documento);
}

void registra_hook_salvataggio(HookSalvataggio hook) {
    const std::lock_guard g(_stato().lock_hook);
    _stato().hook = std::move(hook);
}

bool aggiornamento_bloccato_se(const std::function<bool(Documento&)>& modifica,
                               ModoSalvataggio modo) {
    Documento documento;
    {
        const BloccoArchivio blocco;
        _blocca_file();
        documento = carica();
        if (!modifica(documento)) {
            return false;
        }
        _scrivi(documento);
        if (modo == ModoSalvataggio::silenzioso) {
            return true;
        }
        if (t_profondita > 1) {
            t_hook_in_sospeso = std::move(documento);
            return true;
        }
    }
    _chiama_hook(documento);
    return true;
}

void aggiornamento_bloccato(const std::function<void(Documento&)>& modifica, ModoSalvataggio modo) {
    aggiornamento_bloccato_se(
        [&](Documento& d) {
            modifica(d);
            return true;
        },
        modo);
}

BloccoArchivio::BloccoArchivio() {
    _stato().lock.lock();
    ++t_profondita;
}

BloccoArchivio::~BloccoArchivio() {
    StatoArchivio& s = _stato();
    if (t_profondita > 1) {
        --t_profondita;
        s.lock.unlock();
        return;
    }
    s.file_lock.sblocca();
    std::optional<Documento> sospeso = std::move(t_hook_in_sospeso);
    t_hook_in_sospeso.reset();
    --t_profondita;
    s.lock.unlock();
    if (sospeso) {
        _chiama_hook(*sospeso);
    }
}

} // namespace quillmere::portfolio
