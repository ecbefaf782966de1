#include "portfolio/archivio.h"

#include "base/annidamento_json.h"
#include "base/campi_json.h"
#include "base/cartella_dati.h"
#include "base/log.h"
#include "base/testo.h"
#include "portfolio/errore_portafoglio.h"
#include "portfolio/file_portafoglio.h"
#include "portfolio/testo_json.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <system_error>

#include <QCryptographicHash>
#include <QDateTime>
#include <QString>

namespace quillmere::portfolio {

namespace {

// Deeper nesting than any document of ours needs; copying or writing it would exhaust the stack.
constexpr int ANNIDAMENTO_MASSIMO = 1000;

// The bytes last read from or written to a file and the document a load of exactly those bytes
// gives: parsing a large portfolio again for every reload would freeze the window. Any change of
// the bytes, by whatever writer, makes the next load parse them again.
struct UltimoContenuto {
    std::filesystem::path percorso;
    std::string proprietario;
    std::string testo;
    // Not const: a locked update may take it over when nobody else holds it.
    std::shared_ptr<Documento> documento;
};

struct StatoArchivio {
    std::recursive_mutex lock;
    std::filesystem::path percorso;
    FilePortafoglio file_lock;
    std::mutex lock_hook;
    HookSalvataggio hook;
    // A file that could not be kept aside: no save may replace it.
    std::filesystem::path da_non_sovrascrivere;
    // The signed-in account (trimmed, lower-case), recorded in its file; empty for the default
    // file.
    std::string proprietario;
    UltimoContenuto ultimo;
};

StatoArchivio& _stato() {
    static StatoArchivio stato;
    return stato;
}

thread_local int t_profondita = 0;
thread_local std::optional<Documento> t_hook_in_sospeso;

// A name beside the file that is never the file itself (a portfolio named "x.tmp" gets the
// temporary file "x.tmp.tmp").
std::filesystem::path _nome_accanto(const std::filesystem::path& p, const char* estensione) {
    const std::string attuale = minuscolo_ascii(p.extension().string());
    std::filesystem::path r = p;
    if (attuale == estensione) {
        r += estensione;
    } else {
        r.replace_extension(estensione);
    }
    return r;
}

// The file a path stands for, symbolic links followed: saving replaces the link's target in
// its own folder and the link keeps pointing at it.
std::filesystem::path _destinazione(const std::filesystem::path& p) {
    std::filesystem::path r = p;
    std::error_code err;
    for (int n = 0; n < 40 && std::filesystem::is_symlink(r, err); ++n) {
        const std::filesystem::path bersaglio = std::filesystem::read_symlink(r, err);
        if (err) {
            break;
        }
        r = bersaglio.is_absolute() ? bersaglio : r.parent_path() / bersaglio;
    }
    return r.lexically_normal();
}

std::filesystem::path _percorso_lock() {
    return _nome_accanto(_destinazione(percorso_file()), ".lock");
}

// Takes the lock file of the current path for the outermost holder of the store lock; false,
// with the reason, when it cannot be taken.
bool _blocca_file(std::string* motivo = nullptr) {
    StatoArchivio& s = _stato();
    if (s.file_lock.bloccato()) {
        return true;
    }
    // The first save into a new folder creates it, lock file first.
    const std::filesystem::path lock = _percorso_lock();
    std::error_code err;
    if (!lock.parent_path().empty()) {
        std::filesystem::create_directories(lock.parent_path(), err);
    }
    return s.file_lock.blocca(lock, motivo);
}

// Writers never go on without the lock: another process could be writing the same file.
void _richiedi_blocco() {
    std::string motivo;
    if (!_blocca_file(&motivo)) {
        throw ErroreFilePortafoglio("portafoglio non modificato: " + motivo);
    }
}

Documento _vuoto_dell_account() {
    Documento d = documento_vuoto();
    if (!_stato().proprietario.empty()) {
        d[CHIAVE_PROPRIETARIO] = _stato().proprietario;
    }
    return d;
}

// The text that goes to disk: the signed-in account is recorded in its own file.
std::string _testo_da_scrivere(const Documento& documento, bool* fedele) {
    const std::string& proprietario = _stato().proprietario;
    const auto it = documento.find(CHIAVE_PROPRIETARIO);
    if (proprietario.empty() || (it != documento.end() && *it == proprietario)) {
        return testo_json(documento, fedele);
    }
    Documento copia = documento;
    copia[CHIAVE_PROPRIETARIO] = proprietario;
    return testo_json(copia, fedele);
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

void _ricorda_scritto(const std::filesystem::path& percorso, std::string testo,
                      const Documento& documento);

void _scrivi(const Documento& documento) {
    if (!documento.is_object()) {
        throw ErroreFilePortafoglio("documento del portafoglio non valido: non salvato");
    }
    const std::filesystem::path percorso = percorso_file();
    _richiedi_blocco();
    std::error_code err;
    if (percorso == _stato().da_non_sovrascrivere && std::filesystem::exists(percorso, err)) {
        throw ErroreFilePortafoglio("salvataggio del portafoglio rifiutato: il file " +
                                    percorso.string() +
                                    " non si legge e non e' stato possibile conservarne una copia");
    }
    const std::filesystem::path destinazione = _destinazione(percorso);
    if (!destinazione.parent_path().empty()) {
        std::filesystem::create_directories(destinazione.parent_path(), err);
    }
    _stato().ultimo = {};
    bool fedele = true;
    std::string testo = _testo_da_scrivere(documento, &fedele);
    try {
        FilePortafoglio::scrivi_atomico(destinazione, _nome_accanto(destinazione, ".tmp"), testo);
    } catch (const std::exception& e) {
        throw ErroreFilePortafoglio(std::string("salvataggio del portafoglio non riuscito: ") +
                                    e.what());
    }
    if (fedele) {
        _ricorda_scritto(percorso, std::move(testo), documento);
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
    if (const auto n = numero(v, Lettura::anche_testo); n && *n > -9.2e18 && *n < 9.2e18) {
        return static_cast<std::int64_t>(*n);
    }
    if (v.is_boolean()) {
        return v.get<bool>() ? 1 : 0;
    }
    return 0;
}

// The five keys of a parsed object (and its owner), as a load keeps them. `scartato`: a list or
// map of the wrong shape was left out; `adottato`: the file had no owner and gets the account.
Documento _documento_letto(Documento letto, bool& scartato, bool& adottato) {
    Documento documento = documento_vuoto();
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
    if (const auto it = letto.find(CHIAVE_PROPRIETARIO); it != letto.end() && it->is_string()) {
        documento[CHIAVE_PROPRIETARIO] = std::move(*it);
    } else if (!_stato().proprietario.empty()) {
        documento[CHIAVE_PROPRIETARIO] = _stato().proprietario;
        adottato = true;
    }
    return documento;
}

void _ricorda(const std::filesystem::path& percorso, std::string testo, Documento documento) {
    _stato().ultimo = {percorso, _stato().proprietario, std::move(testo),
                       std::make_shared<Documento>(std::move(documento))};
}

// After a save: what a load of the bytes just written would give, when no step of the load
// would change it (otherwise the next load parses them and does that step).
void _ricorda_scritto(const std::filesystem::path& percorso, std::string testo,
                      const Documento& scritto) {
    if (scritto.find("_sync_versione") == scritto.end()) {
        return;
    }
    Documento letto = scritto;
    if (!_stato().proprietario.empty()) {
        letto[CHIAVE_PROPRIETARIO] = _stato().proprietario;
    }
    bool scartato = false;
    bool adottato = false;
    Documento documento = _documento_letto(std::move(letto), scartato, adottato);
    if (scartato || adottato || _migra_documento(documento)) {
        return;
    }
    _ricorda(percorso, std::move(testo), std::move(documento));
}

// The document of the last load or save when the file still holds exactly those bytes.
std::shared_ptr<const Documento> _gia_letto(const std::filesystem::path& percorso,
                                            const std::string& testo) {
    const UltimoContenuto& u = _stato().ultimo;
    if (u.documento && u.percorso == percorso && u.proprietario == _stato().proprietario &&
        u.testo == testo) {
        return u.documento;
    }
    return nullptr;
}

// Content that is damage: the text does not parse as one JSON document, or holds more after it.
// A NUL byte would end the parse early and hide what follows, so it is damage too.
Documento _analizza(const std::string& testo) {
    if (testo.find('\0') != std::string::npos) {
        throw std::runtime_error("byte nullo nel file");
    }
    if (!base::annidamento_entro(testo, ANNIDAMENTO_MASSIMO)) {
        throw std::runtime_error("annidamento troppo profondo");
    }
    return Documento::parse(testo);
}

// Reads the whole file. A file that is missing gives nothing; any other failure to read (no
// permission, an I/O error, a folder in its place) is not damage and refuses the load.
std::optional<std::string> _leggi_file(const std::filesystem::path& percorso) {
    std::error_code err;
    const auto stato = std::filesystem::status(percorso, err);
    if (stato.type() == std::filesystem::file_type::not_found) {
        return std::nullopt;
    }
    if (err) {
        throw ErroreFilePortafoglio("portafoglio non leggibile: " + percorso.string() + ": " +
                                    err.message());
    }
    if (!std::filesystem::is_regular_file(stato)) {
        throw ErroreFilePortafoglio("portafoglio non leggibile: " + percorso.string() +
                                    " non e' un file");
    }
    try {
        return FilePortafoglio::leggi(percorso);
    } catch (const std::exception& e) {
        throw ErroreFilePortafoglio(std::string("portafoglio non leggibile: ") + e.what());
    }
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

std::string _account_proprietario(std::string_view email) {
    return minuscolo(rifila(email));
}

namespace {

// The owner recorded in a file, read without changing anything; nothing when the file is
// missing, unreadable or records none.
std::optional<std::string> _proprietario_registrato(const std::filesystem::path& percorso) {
    try {
        const auto testo = _leggi_file(percorso);
        if (!testo) {
            return std::nullopt;
        }
        const Documento d = _analizza(*testo);
        const auto it = d.find(CHIAVE_PROPRIETARIO);
        if (d.is_object() && it != d.end() && it->is_string()) {
            return it->get<std::string>();
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::string _digest_breve(const std::string& testo) {
    const QByteArray h =
        QCryptographicHash::hash(QByteArray::fromStdString(testo), QCryptographicHash::Sha256);
    return h.toHex().left(8).toStdString();
}

} // namespace

std::filesystem::path imposta_percorso_per_account(std::optional<std::string_view> email) {
    const BloccoArchivio blocco;
    std::filesystem::path percorso = cartella_base();
    if (!email || rifila(*email).empty()) {
        imposta_percorso_file(percorso / _NOME_FILE_DEFAULT);
        return percorso_file();
    }
    const std::string proprietario = _account_proprietario(*email);
    const std::string slug = _slug_email(*email);
    percorso /= "vornic_portafoglio_lab_" + slug + ".json";
    // Different addresses can share a slug: a file that records another account is not ours.
    const auto registrato = _proprietario_registrato(percorso);
    if (registrato && *registrato != proprietario) {
        percorso.replace_filename("vornic_portafoglio_lab_" + slug + "_" +
                                  _digest_breve(proprietario) + ".json");
    }
    imposta_percorso_file(percorso);
    _stato().proprietario = proprietario;
    return percorso;
}

void imposta_percorso_file(const std::filesystem::path& percorso) {
    const BloccoArchivio blocco;
    StatoArchivio& s = _stato();
    s.proprietario.clear();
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

namespace {

// Damaged content found by a load that may not move files: saves to this file are refused
// until a load keeps it aside.
void _non_conservabile(const std::filesystem::path& percorso, bool tentato) {
    if (tentato) {
        log_riga("[vornic_portafoglio] impossibile conservare il file precedente " +
                 percorso.string() + ": il file di lock non si puo' usare");
    }
    _stato().da_non_sovrascrivere = percorso;
}

std::shared_ptr<const Documento> _carica(bool puo_scrivere) {
    const BloccoArchivio blocco;
    const std::filesystem::path percorso = percorso_file();
    std::error_code err;
    if (std::filesystem::status(percorso, err).type() == std::filesystem::file_type::not_found) {
        return std::make_shared<const Documento>(_vuoto_dell_account());
    }
    // Without the lock nothing is moved or written back; saves refuse on their own.
    const bool scrive = puo_scrivere && _blocca_file();
    std::optional<std::string> testo = _leggi_file(percorso);
    if (!testo) {
        return std::make_shared<const Documento>(_vuoto_dell_account());
    }
    _stato().da_non_sovrascrivere.clear();
    if (auto gia = _gia_letto(percorso, *testo)) {
        return gia;
    }
    const auto conserva = [&](const char* motivo, bool copia) {
        if (scrive) {
            return _conserva_file(percorso, motivo, copia);
        }
        _non_conservabile(percorso, puo_scrivere);
        return false;
    };
    Documento letto;
    try {
        letto = _analizza(*testo);
    } catch (const std::exception& e) {
        log_riga(std::string("[vornic_portafoglio] file illeggibile (") + e.what() +
                 "), uso vuoto.");
        conserva("illeggibile", false);
        return std::make_shared<const Documento>(_vuoto_dell_account());
    }
    if (!letto.is_object()) {
        conserva("non-oggetto", false);
        return std::make_shared<const Documento>(_vuoto_dell_account());
    }
    if (letto.find("_sync_versione") == letto.end()) {
        log_riga("[vornic_portafoglio] dati pre-sync trovati, reset a vuoto.");
        conserva("pre-sync", false);
        return std::make_shared<const Documento>(_vuoto_dell_account());
    }

    bool scartato = false;
    bool adottato = false;
    Documento documento = _documento_letto(std::move(letto), scartato, adottato);
    letto = nullptr;

    const bool conservato = !scartato || conserva("forme-scartate", true);
    const bool migrato = _migra_documento(documento);
    if (!migrato && !scartato && !adottato) {
        _ricorda(percorso, std::move(*testo), std::move(documento));
        return _stato().ultimo.documento;
    }
    if (conservato && scrive) {
        try {
            _scrivi(documento);
        } catch (const std::exception& e) {
            log_riga(std::string("[vornic_portafoglio] ") + e.what());
        }
    }
    return std::make_shared<const Documento>(std::move(documento));
}

} // namespace

Documento carica() {
    return *_carica(true);
}

namespace {

// `carica` for a locked update: the document of the last load or save is taken over instead of
// copied when nobody else holds it (new holders get it only under the store lock, held here).
Documento _carica_da_modificare() {
    std::shared_ptr<const Documento> letto = _carica(true);
    UltimoContenuto& u = _stato().ultimo;
    if (letto == u.documento && u.documento.use_count() == 2) {
        Documento documento = std::move(*u.documento);
        u = {};
        return documento;
    }
    return *letto;
}

} // namespace

std::shared_ptr<const Documento> carica_condivisa() {
    return _carica(true);
}

std::optional<Documento> carica_o_niente() {
    try {
        return carica();
    } catch (const std::exception& e) {
        log_riga(std::string("[vornic_portafoglio] ") + e.what());
        return std::nullopt;
    }
}

Documento carica_in_lettura() {
    return *_carica(false);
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
        _richiedi_blocco();
        documento = _carica_da_modificare();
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
