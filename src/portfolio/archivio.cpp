#include "portfolio/archivio.h"

#include "base/annidamento_json.h"
#include "base/campi_json.h"
#include "base/cartella_dati.h"
#include "base/log.h"
#include "base/motivo_sistema.h"
#include "base/testo.h"
#include "portfolio/errore_portafoglio.h"
#include "portfolio/file_portafoglio.h"
#include "portfolio/testo_json.h"
#include "portfolio/verifica_documento.h"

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

FileAccount file_per_account(std::optional<std::string_view> email) {
    std::filesystem::path percorso = cartella_base();
    if (!email || rifila(*email).empty()) {
        return {percorso / NOME_FILE_DEFAULT, {}};
    }
    std::string proprietario = _account_proprietario(*email);
    const std::string slug = _slug_email(*email);
    percorso /= "vornic_portafoglio_lab_" + slug + ".json";
    // Different addresses can share a slug: a file that records another account is not ours.
    const auto registrato = _proprietario_registrato(percorso);
    if (registrato && *registrato != proprietario) {
        percorso.replace_filename("vornic_portafoglio_lab_" + slug + "_" +
                                  _digest_breve(proprietario) + ".json");
    }
    return {std::move(percorso), std::move(proprietario)};
}

std::string testo_documento(const Documento& documento) {
    return testo_json(documento);
}

Archivio::Archivio(std::filesystem::path percorso, std::string proprietario)
    : percorso_(std::move(percorso))
    , proprietario_(std::move(proprietario)) {}

Archivio::Archivio(FileAccount file)
    : Archivio(std::move(file.percorso), std::move(file.proprietario)) {}

Archivio::~Archivio() = default;

Archivio::Blocco::Blocco(Archivio& archivio)
    : archivio_(archivio) {
    archivio_.blocca();
}

Archivio::Blocco::~Blocco() {
    archivio_.sblocca();
}

void Archivio::blocca() {
    lock_.lock();
    ++profondita_;
}

void Archivio::sblocca() {
    if (profondita_ > 1) {
        --profondita_;
        lock_.unlock();
        return;
    }
    file_lock_.sblocca();
    std::optional<Documento> sospeso = std::move(salvato_in_sospeso_);
    salvato_in_sospeso_.reset();
    --profondita_;
    lock_.unlock();
    if (sospeso) {
        emetti_salvato(*sospeso);
    }
}

std::filesystem::path Archivio::percorso_lock() const {
    return _nome_accanto(_destinazione(percorso_), ".lock");
}

// Takes the lock file for the outermost holder of the store lock; false, with the reason, when
// it cannot be taken.
bool Archivio::blocca_file(std::string* motivo) {
    if (file_lock_.bloccato()) {
        return true;
    }
    // The first save into a new folder creates it, lock file first.
    const std::filesystem::path lock = percorso_lock();
    std::error_code err;
    if (!lock.parent_path().empty()) {
        std::filesystem::create_directories(lock.parent_path(), err);
    }
    return file_lock_.blocca(lock, motivo);
}

// Writers never go on without the lock: another process could be writing the same file.
void Archivio::richiedi_blocco_file() {
    std::string motivo;
    if (!blocca_file(&motivo)) {
        throw ErroreFilePortafoglio("portafoglio non modificato: " + motivo);
    }
}

Documento Archivio::vuoto_dell_account() const {
    Documento d = documento_vuoto();
    if (!proprietario_.empty()) {
        d[CHIAVE_PROPRIETARIO] = proprietario_;
    }
    return d;
}

// The text that goes to disk: the signed-in account is recorded in its own file.
std::string Archivio::testo_da_scrivere(const Documento& documento, bool* fedele) const {
    const auto it = documento.find(CHIAVE_PROPRIETARIO);
    if (proprietario_.empty() || (it != documento.end() && *it == proprietario_)) {
        return testo_json(documento, fedele);
    }
    Documento copia = documento;
    copia[CHIAVE_PROPRIETARIO] = proprietario_;
    return testo_json(copia, fedele);
}

void Archivio::emetti_salvato(const Documento& documento) {
    try {
        emit salvato(documento);
    } catch (const std::exception& e) {
        log_riga(std::string("[vornic_portafoglio] hook di salvataggio fallito: ") + e.what());
    } catch (...) {
        log_riga("[vornic_portafoglio] hook di salvataggio fallito.");
    }
}

void Archivio::scrivi(const Documento& documento) {
    if (!documento.is_object()) {
        throw ErroreFilePortafoglio("documento del portafoglio non valido: non salvato");
    }
    richiedi_blocco_file();
    std::error_code err;
    if (da_non_sovrascrivere_ && std::filesystem::exists(percorso_, err)) {
        throw ErroreFilePortafoglio("salvataggio del portafoglio rifiutato: il file " +
                                    percorso_.string() +
                                    " non si legge e non e' stato possibile conservarne una copia");
    }
    const std::filesystem::path destinazione = _destinazione(percorso_);
    if (!destinazione.parent_path().empty()) {
        std::filesystem::create_directories(destinazione.parent_path(), err);
    }
    ultimo_ = {};
    bool fedele = true;
    std::string testo = testo_da_scrivere(documento, &fedele);
    try {
        FilePortafoglio::scrivi_atomico(destinazione, _nome_accanto(destinazione, ".tmp"), testo);
    } catch (const std::system_error& e) {
        throw ErroreFilePortafoglio(std::string("salvataggio del portafoglio non riuscito: ") +
                                        e.what(),
                                    motivo_sistema(e.code()));
    } catch (const std::exception& e) {
        throw ErroreFilePortafoglio(std::string("salvataggio del portafoglio non riuscito: ") +
                                    e.what());
    }
    if (fedele) {
        ricorda_scritto(std::move(testo), documento);
    }
}

// Moves (or copies) the file aside as "<name>.<motivo>-AAAAMMGG-HHMMSS.json" so that the next
// save cannot destroy what it held. When that fails, saves to this file are refused instead.
bool Archivio::conserva_file(const char* motivo, bool copia) {
    const QString quando = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const std::string base = percorso_.stem().string() + "." + motivo + "-" + quando.toStdString();
    std::filesystem::path destinazione;
    std::error_code err;
    for (int n = 1;; ++n) {
        const std::string nome = n == 1 ? base : base + "-" + std::to_string(n);
        destinazione = percorso_.parent_path() / (nome + ".json");
        if (!std::filesystem::exists(destinazione, err)) {
            break;
        }
    }
    if (!copia) {
        std::filesystem::rename(percorso_, destinazione, err);
    }
    if (copia || err) {
        err.clear();
        std::filesystem::copy_file(percorso_, destinazione, err);
    }
    if (err) {
        log_riga("[vornic_portafoglio] impossibile conservare il file precedente " +
                 percorso_.string() + ": " + err.message());
        da_non_sovrascrivere_ = true;
        return false;
    }
    log_riga("[vornic_portafoglio] file precedente conservato come " + destinazione.string());
    return true;
}

// Damaged content found by a load that may not move files: saves to this file are refused
// until a load keeps it aside.
void Archivio::non_conservabile(bool tentato) {
    if (tentato) {
        log_riga("[vornic_portafoglio] impossibile conservare il file precedente " +
                 percorso_.string() + ": il file di lock non si puo' usare");
    }
    da_non_sovrascrivere_ = true;
}

// The five keys of a parsed object (and its owner), as a load keeps them. `scartato`: a list or
// map of the wrong shape was left out; `adottato`: the file had no owner and gets the account.
Documento Archivio::documento_letto(Documento letto, bool& scartato, bool& adottato) const {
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
    } else if (!proprietario_.empty()) {
        documento[CHIAVE_PROPRIETARIO] = proprietario_;
        adottato = true;
    }
    return documento;
}

void Archivio::ricorda(std::string testo, Documento documento) {
    ultimo_ = {std::move(testo), std::make_shared<Documento>(std::move(documento))};
}

// After a save: what a load of the bytes just written would give, when no step of the load
// would change it (otherwise the next load parses them and does that step).
void Archivio::ricorda_scritto(std::string testo, const Documento& scritto) {
    if (scritto.find("_sync_versione") == scritto.end()) {
        return;
    }
    Documento letto = scritto;
    if (!proprietario_.empty()) {
        letto[CHIAVE_PROPRIETARIO] = proprietario_;
    }
    bool scartato = false;
    bool adottato = false;
    Documento documento = documento_letto(std::move(letto), scartato, adottato);
    if (scartato || adottato || _migra_documento(documento)) {
        return;
    }
    ricorda(std::move(testo), std::move(documento));
}

// The document of the last load or save when the file still holds exactly those bytes.
std::shared_ptr<const Documento> Archivio::gia_letto(const std::string& testo) const {
    if (ultimo_.documento && ultimo_.testo == testo) {
        return ultimo_.documento;
    }
    return nullptr;
}

std::shared_ptr<const Documento> Archivio::carica_interna(bool puo_scrivere) {
    const Blocco blocco(*this);
    std::error_code err;
    if (std::filesystem::status(percorso_, err).type() == std::filesystem::file_type::not_found) {
        return std::make_shared<const Documento>(vuoto_dell_account());
    }
    // Without the lock nothing is moved or written back; saves refuse on their own.
    const bool scrive = puo_scrivere && blocca_file();
    std::optional<std::string> testo = _leggi_file(percorso_);
    if (!testo) {
        return std::make_shared<const Documento>(vuoto_dell_account());
    }
    da_non_sovrascrivere_ = false;
    if (auto gia = gia_letto(*testo)) {
        return gia;
    }
    const auto conserva = [&](const char* motivo, bool copia) {
        if (scrive) {
            return conserva_file(motivo, copia);
        }
        non_conservabile(puo_scrivere);
        return false;
    };
    Documento letto;
    try {
        letto = _analizza(*testo);
    } catch (const std::exception& e) {
        log_riga(std::string("[vornic_portafoglio] file illeggibile (") + e.what() +
                 "), uso vuoto.");
        conserva("illeggibile", false);
        return std::make_shared<const Documento>(vuoto_dell_account());
    }
    if (!letto.is_object()) {
        conserva("non-oggetto", false);
        return std::make_shared<const Documento>(vuoto_dell_account());
    }
    if (letto.find("_sync_versione") == letto.end()) {
        log_riga("[vornic_portafoglio] dati pre-sync trovati, reset a vuoto.");
        conserva("pre-sync", false);
        return std::make_shared<const Documento>(vuoto_dell_account());
    }

    bool scartato = false;
    bool adottato = false;
    Documento documento = documento_letto(std::move(letto), scartato, adottato);
    letto = nullptr;
    // Values the operations would trust: a file that breaks them is kept aside, never used.
    if (const auto motivi = motivi_documento_non_valido(documento, proprietario_);
        !motivi.empty()) {
        log_riga("[vornic_portafoglio] file non valido (" + unisci_motivi(motivi) +
                 "), uso vuoto.");
        conserva("non-valido", false);
        return std::make_shared<const Documento>(vuoto_dell_account());
    }

    const bool conservato = !scartato || conserva("forme-scartate", true);
    const bool migrato = _migra_documento(documento);
    if (!migrato && !scartato && !adottato) {
        ricorda(std::move(*testo), std::move(documento));
        return ultimo_.documento;
    }
    if (conservato && scrive) {
        try {
            scrivi(documento);
        } catch (const std::exception& e) {
            log_riga(std::string("[vornic_portafoglio] ") + e.what());
        }
    }
    return std::make_shared<const Documento>(std::move(documento));
}

Documento Archivio::carica() {
    return *carica_interna(true);
}

// `carica` for a locked update: the document of the last load or save is taken over instead of
// copied when nobody else holds it (new holders get it only under the store lock, held here).
Documento Archivio::carica_da_modificare() {
    std::shared_ptr<const Documento> letto = carica_interna(true);
    if (letto == ultimo_.documento && ultimo_.documento.use_count() == 2) {
        Documento documento = std::move(*ultimo_.documento);
        ultimo_ = {};
        return documento;
    }
    return *letto;
}

std::shared_ptr<const Documento> Archivio::carica_condivisa() {
    return carica_interna(true);
}

std::optional<Documento> Archivio::carica_o_niente() {
    try {
        return carica();
    } catch (const std::exception& e) {
        log_riga(std::string("[vornic_portafoglio] ") + e.what());
        return std::nullopt;
    }
}

Documento Archivio::carica_in_lettura() {
    return *carica_interna(false);
}

void Archivio::salva(const Documento& documento) {
    {
        const Blocco blocco(*this);
        scrivi(documento);
        if (profondita_ > 1) {
            salvato_in_sospeso_ = documento;
            return;
        }
    }
    emetti_salvato(documento);
}

void Archivio::salva_silenziosa(const Documento& documento) {
    const Blocco blocco(*this);
    scrivi(documento);
}

bool Archivio::aggiornamento_bloccato_se(const std::function<bool(Documento&)>& modifica,
                                         ModoSalvataggio modo) {
    Documento documento;
    {
        const Blocco blocco(*this);
        richiedi_blocco_file();
        documento = carica_da_modificare();
        if (!modifica(documento)) {
            return false;
        }
        scrivi(documento);
        if (modo == ModoSalvataggio::silenzioso) {
            return true;
        }
        if (profondita_ > 1) {
            salvato_in_sospeso_ = std::move(documento);
            return true;
        }
    }
    emetti_salvato(documento);
    return true;
}

void Archivio::aggiornamento_bloccato(const std::function<void(Documento&)>& modifica,
                                      ModoSalvataggio modo) {
    aggiornamento_bloccato_se(
        [&](Documento& d) {
            modifica(d);
            return true;
        },
        modo);
}

} // namespace quillmere::portfolio
