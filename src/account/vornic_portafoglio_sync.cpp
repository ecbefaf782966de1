#include "account/vornic_portafoglio_sync.h"

#include "account/copia_base_sync.h"
#include "account/copie_sync.h"
#include "account/lavoratore_sync.h"
#include "base/annidamento_json.h"
#include "base/annotazioni_tsan.h"
#include "base/campi_json.h"
#include "base/limiti_scambio.h"
#include "base/log.h"
#include "portfolio/archivio.h"
#include "portfolio/documento.h"
#include "portfolio/verifica_documento.h"

#include <array>
#include <chrono>
#include <exception>
#include <string_view>

#include <QDateTime>
#include <QStringList>
#include <QThread>

namespace quillmere::account {

namespace {

using json = nlohmann::ordered_json;

// Deep enough for any portfolio; deeper bodies are refused before parsing.
constexpr int ANNIDAMENTO_MASSIMO_SYNC = 1000;

constexpr std::array<std::string_view, 4> ERRORI_SESSIONE_REVOCATA = {
    "account_bannato", "sessione_scaduta", "token_non_valido", "sessione_non_valida"};

// Too large for the service: refused by it (413) or by this client before sending.
bool troppo_grande(const RispostaServizio& r) {
    const std::string errore = testo_campo(r.payload, "errore");
    return errore == "troppo_grande" || errore == "portafoglio_troppo_grande" || r.stato == 413;
}

// The status line of a failed exchange: what failed, and why when the system said so.
QString testo_errore(const std::string& errore, const std::string& motivo) {
    const QString perche = QString::fromStdString(motivo);
    if (errore == "disco") {
        return QStringLiteral("⚠ Sync: impossibile salvare il portafoglio su questo computer "
                              "(%1), riprovo automaticamente.")
            .arg(perche);
    }
    if (errore == "troppo_grande") {
        return QStringLiteral("⚠ Sync: portafoglio troppo grande per il servizio (oltre %1 MiB), "
                              "non sincronizzato.")
            .arg(LIMITE_SCAMBIO_PORTAFOGLIO >> 20);
    }
    if (errore == "copia_rifiutata") {
        return QStringLiteral("⚠ Sync: copia del servizio rifiutata (%1): messa da parte, il "
                              "portafoglio di questo computer resta invariato.")
            .arg(perche);
    }
    return QStringLiteral("⚠ Sync: connessione al server non riuscita, riprovo automaticamente.");
}

json payload(bool ok, const char* errore) {
    json p = json::object();
    p["ok"] = ok;
    if (errore) {
        p["errore"] = errore;
    }
    return p;
}

// A missing or non-string "errore" reads as an empty text, which matches none of the known codes.
std::string errore_di(const RispostaServizio& r) {
    const auto e = r.payload.find("errore");
    return e != r.payload.end() && e->is_string() ? e->get<std::string>() : std::string();
}

bool obbligatorio(const RispostaServizio& r) {
    return r.stato == 426 || errore_di(r) == "aggiornamento_obbligatorio";
}

bool revocata(const RispostaServizio& r) {
    if (r.stato == 401 || r.stato == 403) {
        return true;
    }
    const std::string e = errore_di(r);
    for (const std::string_view codice : ERRORI_SESSIONE_REVOCATA) {
        if (e == codice) {
            return true;
        }
    }
    return false;
}

// Whole and fractional numbers are both accepted: 7.0 and 7.9 give 7, while the text "7" gives 0.
// The bounds stay just inside the 64-bit range (about 9.22e18), since converting a double beyond
// it is undefined; NaN fails both comparisons and gives 0 too.
std::int64_t versione_di(const json& valore) {
    if (valore.is_number_integer()) {
        return valore.get<std::int64_t>();
    }
    if (valore.is_number()) {
        const double v = valore.get<double>();
        return v > -9.2e18 && v < 9.2e18 ? static_cast<std::int64_t>(v) : 0;
    }
    return 0;
}

// A document that was never stamped counts as version 0, so a service copy from version 1 up is
// newer.
std::int64_t versione_locale(const portfolio::Documento& documento) {
    const auto v = documento.find("_sync_versione");
    return v == documento.end() ? 0 : versione_di(*v);
}

double adesso() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The default covers an absent key alone; a key present with the value null is returned as null.
json campo_o(const json& origine, const char* chiave, json predefinito) {
    const auto v = origine.find(chiave);
    return v == origine.end() ? predefinito : *v;
}

// The service's copy as the store keeps a document: its five keys, migrated as a load would.
portfolio::Documento documento_ricevuto(const json& dati, std::int64_t versione) {
    portfolio::Documento ricevuta = json::object();
    ricevuta["version"] = campo_o(dati, "version", 1);
    ricevuta["conti"] = campo_o(dati, "conti", json::object());
    ricevuta["sessioni"] = campo_o(dati, "sessioni", json::array());
    ricevuta["movimenti"] = campo_o(dati, "movimenti", json::array());
    ricevuta["_sync_versione"] = versione;
    portfolio::_migra_documento(ricevuta);
    return ricevuta;
}

// Keys of this device's own (the file's owner) stay with the file, whatever the copy received
// says.
portfolio::Documento con_le_chiavi_del_file(portfolio::Documento ricevuta,
                                            const portfolio::Documento& locale) {
    for (auto it = locale.begin(); it != locale.end(); ++it) {
        if (!ricevuta.contains(it.key())) {
            ricevuta[it.key()] = it.value();
        }
    }
    return ricevuta;
}

} // namespace

RispostaServizio richiesta_sync(std::string_view metodo, const std::string& url,
                                std::string_view token, const std::optional<json>& corpo,
                                const Intestazioni& extra, const std::atomic<bool>* annullata) {
    RispostaServizio risultato;
    std::optional<std::string> testo;
    if (corpo) {
        testo = corpo_json(*corpo);
    }
    const RispostaHttp http = richiesta_http(metodo, url, testo, token, extra, annullata);
    if (http.esito == RispostaHttp::Esito::troppo_grande) {
        log_riga("[vornic_portafoglio_sync] " + http.motivo);
        risultato.payload = payload(false, "troppo_grande");
        return risultato;
    }
    if (http.esito != RispostaHttp::Esito::risposta) {
        risultato.payload = payload(false, "rete");
        return risultato;
    }
    risultato.stato = http.stato;
    if (http.stato == 304) {
        risultato.payload = payload(true, nullptr);
        risultato.payload["invariato"] = true;
        return risultato;
    }
    if (!base::annidamento_entro(http.corpo, ANNIDAMENTO_MASSIMO_SYNC)) {
        risultato.payload = payload(false, "risposta_non_valida");
        return risultato;
    }
    json letto = json::parse(http.corpo, nullptr, false);
    if (letto.is_discarded()) {
        risultato.payload = payload(false, "risposta_non_valida");
    } else if (letto.is_object()) {
        risultato.payload = std::move(letto);
    }
    return risultato;
}

std::string etichetta_versione(std::int64_t versione) {
    return "\"" + std::to_string(versione) + "\"";
}

SyncPortafoglio::SyncPortafoglio(portfolio::Archivio& archivio, QObject* parent)
    : QObject(parent)
    , archivio_(archivio)
    , thread_(std::make_unique<QThread>()) {
    thread_->setObjectName(QStringLiteral("sync_portafoglio"));
    lavoratore_ = new LavoratoreSync(this);
    lavoratore_->moveToThread(thread_.get());
    connect(thread_.get(), &QThread::finished, lavoratore_, &QObject::deleteLater);
    thread_->start();
}

SyncPortafoglio::~SyncPortafoglio() {
    // A push held by a slow service must not hold the logout or the exit: it gives up, and
    // the change it carried stays in the file, pending against the base, for the next start.
    chiusura_.store(true);
    ferma();
    thread_->quit();
    thread_->wait();
}

void SyncPortafoglio::avvia(const SessioneAuth& sessione, const std::string& url_base) {
    ferma();
    if (sessione.token.empty()) {
        return;
    }
    std::string url = url_base;
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    {
        const std::lock_guard blocco(mutex_);
        url_ = std::move(url);
        token_ = sessione.token;
        ++generazione_;
    }
    // Direct: runs on the thread that saved, which may be a worker of another object.
    hook_ = connect(
        &archivio_, &portfolio::Archivio::salvato, this,
        [this](const portfolio::Documento&) { _segnala_modifica_locale(); }, Qt::DirectConnection);
    try {
        // Before any change of this run: what the file holds now is what the service has.
        const portfolio::Archivio::Blocco blocco(archivio_);
        const portfolio::Documento locale = archivio_.carica();
        if (!leggi_base_sync(archivio_.percorso()) && versione_locale(locale) > 0) {
            scrivi_base_sync(archivio_.percorso(), locale);
        }
    } catch (const std::exception& e) {
        log_riga(std::string("[vornic_portafoglio_sync] copia di base non scritta: ") + e.what());
    }
}

void SyncPortafoglio::ferma() {
    disconnect(hook_);
    {
        const std::lock_guard blocco(mutex_);
        url_.clear();
        token_.clear();
        ++generazione_;
        push_in_attesa_ = false;
        pull_in_volo_ = false;
        avvisi_.clear();
    }
    QMetaObject::invokeMethod(lavoratore_, &LavoratoreSync::ferma_timer, Qt::QueuedConnection);
}

bool SyncPortafoglio::attivo() const {
    const std::lock_guard blocco(mutex_);
    return !url_.empty() && !token_.empty();
}

std::optional<SyncPortafoglio::Credenziali> SyncPortafoglio::credenziali_attuali() const {
    if (url_.empty() || token_.empty()) {
        return std::nullopt;
    }
    return Credenziali{url_, token_, generazione_};
}

void SyncPortafoglio::_segnala_modifica_locale() {
    {
        const std::lock_guard blocco(mutex_);
        if (!credenziali_attuali()) {
            return;
        }
        // Marked pending at once, so that a pull asked right after this save sends nothing.
        push_in_attesa_ = true;
    }
    QMetaObject::invokeMethod(lavoratore_, &LavoratoreSync::riavvia_timer, Qt::QueuedConnection);
}

void SyncPortafoglio::scadenza_timer_push() {
    {
        const std::lock_guard blocco(mutex_);
        if (!push_in_attesa_) {
            return; // cancelled by ferma()
        }
        push_in_attesa_ = false;
    }
    _push_ora();
}

void SyncPortafoglio::_push_ora() {
    for (;;) {
        std::optional<Credenziali> credenziali;
        {
            const std::lock_guard blocco(mutex_);
            credenziali = credenziali_attuali();
            if (!credenziali) {
                return;
            }
            if (push_in_corso_) {
                push_ancora_ = true;
                return;
            }
            push_in_corso_ = true;
        }
        push_una_volta(*credenziali);
        bool ancora = false;
        {
            const std::lock_guard blocco(mutex_);
            push_in_corso_ = false;
            ancora = push_ancora_;
            push_ancora_ = false;
        }
        emit push_terminato();
        if (!ancora) {
            return;
        }
    }
}

void SyncPortafoglio::push_una_volta(const Credenziali& credenziali) {
    try {
        for (int tentativo = 0; tentativo < TENTATIVI_PUSH; ++tentativo) {
            if (!pull_prima_del_push(credenziali)) {
                return;
            }
            switch (invia(credenziali)) {
            case Invio::accettato:
            case Invio::niente_da_inviare:
                riuscito();
                return;
            case Invio::fallito:
                return;
            case Invio::superato:
                break; // another device pushed first: pull, merge, push again
            }
        }
        const std::lock_guard blocco(mutex_);
        ultimo_errore_ = "push_fallito";
    } catch (const std::exception& e) {
        registra_errore(e, "push fallito");
    }
}

bool SyncPortafoglio::pull_prima_del_push(const Credenziali& credenziali) {
    const std::int64_t locale = versione_locale(archivio_.carica());
    const RispostaServizio risposta =
        richiesta_sync("GET", credenziali.url + "/api/v1/portafoglio", credenziali.token,
                       std::nullopt, {{"If-None-Match", etichetta_versione(locale)}}, &chiusura_);
    if (risposta.stato == 304) {
        return true;
    }
    if (!risposta_riuscita(risposta)) {
        registra_esito(risposta, "push_fallito");
        return false;
    }
    const auto dati = risposta.payload.find("dati");
    const std::int64_t remota = versione_di(campo_o(risposta.payload, "versione", 0));
    if (dati == risposta.payload.end() || !dati->is_object() || remota <= locale) {
        return true;
    }
    {
        const std::lock_guard blocco(mutex_);
        if (generazione_ != credenziali.generazione) {
            return false;
        }
    }
    const Accolta accolta = accogli_remota(*dati, remota);
    if (accolta == Accolta::rifiutata) {
        return false; // nothing goes out over a copy that was not taken in
    }
    if (accolta != Accolta::niente) {
        emit dati_ricevuti();
    }
    return true;
}

SyncPortafoglio::Invio SyncPortafoglio::invia(const Credenziali& credenziali) {
    portfolio::Documento inviato;
    {
        const portfolio::Archivio::Blocco blocco(archivio_);
        inviato = archivio_.carica();
        if (stessi_dati(inviato, base_per(inviato))) {
            const std::lock_guard m(mutex_);
            in_sospeso_ = false;
            return Invio::niente_da_inviare;
        }
    }
    json corpo = json::object();
    corpo["dati"] = inviato;
    const RispostaServizio risposta =
        richiesta_sync("POST", credenziali.url + "/api/v1/portafoglio", credenziali.token, corpo,
                       {{"If-Match", etichetta_versione(versione_locale(inviato))}}, &chiusura_);
    if (risposta.stato == 409) {
        return Invio::superato;
    }
    if (!risposta_riuscita(risposta)) {
        registra_esito(risposta, "push_fallito");
        return Invio::fallito;
    }
    const std::int64_t versione = versione_di(campo_o(risposta.payload, "versione", 0));
    {
        const std::lock_guard blocco(mutex_);
        if (generazione_ != credenziali.generazione) {
            return Invio::fallito; // stopped or another account meanwhile: not ours to mark
        }
    }
    const portfolio::Archivio::Blocco blocco(archivio_);
    portfolio::Documento documento = archivio_.carica();
    documento["_sync_versione"] = versione;
    archivio_.salva_silenziosa(documento);
    // What the service now holds; a save made during the push stays pending against it.
    inviato["_sync_versione"] = versione;
    scrivi_base_sync(archivio_.percorso(), inviato);
    const std::lock_guard m(mutex_);
    in_sospeso_ = !stessi_dati(documento, inviato);
    return Invio::accettato;
}

portfolio::Documento SyncPortafoglio::base_per(const portfolio::Documento& locale) const {
    auto base = leggi_base_sync(archivio_.percorso());
    if (!base) {
        // Made at the start for a file that synced before; gone since (removed, or a write that
        // failed): everything here counts as pending and merges as new, so nothing is lost.
        return portfolio::documento_vuoto();
    }
    // The file is written before its base, so a base newer than the file means the file was
    // put back or started afresh (a damaged one is set aside as empty): what it lacks was not
    // deleted here, and must not be deleted on the service.
    if (versione_locale(*base) > versione_locale(locale)) {
        return versione_locale(locale) > 0 ? locale : portfolio::documento_vuoto();
    }
    return std::move(*base);
}

bool SyncPortafoglio::in_sospeso_su_disco() {
    const portfolio::Archivio::Blocco blocco(archivio_);
    const portfolio::Documento locale = archivio_.carica();
    const bool in_sospeso = !stessi_dati(locale, base_per(locale));
    const std::lock_guard m(mutex_);
    in_sospeso_ = in_sospeso;
    return in_sospeso;
}

SyncPortafoglio::Accolta SyncPortafoglio::accogli_remota(const json& dati, std::int64_t remota) {
    const portfolio::Archivio::Blocco blocco(archivio_);
    const portfolio::Documento locale = archivio_.carica();
    if (versione_locale(locale) >= remota) {
        return Accolta::niente;
    }
    // Checked like a loaded file before anything of it is used.
    if (const auto motivi = motivi_copia_rifiutata(dati, locale, archivio_.proprietario());
        !motivi.empty()) {
        rifiuta_copia(dati, motivi);
        return Accolta::rifiutata;
    }
    // The copy received, as a document of the store.
    const portfolio::Documento ricevuta = documento_ricevuto(dati, remota);
    // Merged with what is pending here, or taken as it is.
    const portfolio::Documento base = base_per(locale);
    const bool in_sospeso = !stessi_dati(locale, base);
    portfolio::Documento nuovo;
    if (in_sospeso) {
        portfolio::EsitoUnione unione = portfolio::unisci_documenti(base, locale, ricevuta);
        nuovo = std::move(unione.documento);
        nuovo["_sync_versione"] = remota;
        annota_unione(unione.conflitti);
    } else {
        nuovo = con_le_chiavi_del_file(ricevuta, locale);
    }
    // Applied: the file as it was kept aside, the file, then its base.
    conserva_prima_del_sync(archivio_.percorso(), locale);
    archivio_.salva_silenziosa(nuovo);
    scrivi_base_sync(archivio_.percorso(), ricevuta);
    const std::lock_guard m(mutex_);
    in_sospeso_ = in_sospeso && !stessi_dati(nuovo, ricevuta);
    return in_sospeso ? Accolta::unita : Accolta::sostituita;
}

void SyncPortafoglio::annota_unione(const std::vector<portfolio::ConflittoSessione>& conflitti) {
    std::vector<QString> righe;
    for (const auto& c : conflitti) {
        log_riga("[vornic_portafoglio_sync] conflitto sulla sessione " + c.sessione_id +
                 ": tenuta la copia " +
                 (c.tenuta == portfolio::Lato::locale ? "di questo dispositivo" : "del servizio"));
        righe.push_back(testo_conflitto(c));
    }
    const std::lock_guard m(mutex_);
    if (avvisi_mostrati_) {
        avvisi_.clear();
        avvisi_mostrati_ = false;
    }
    for (QString& riga : righe) {
        avvisi_.push_back(std::move(riga));
    }
    if (avvisi_.empty()) {
        avvisi_.push_back(
            QStringLiteral("Sincronizzato: unite le modifiche di un altro dispositivo"));
    }
}

QString testo_conflitto(const portfolio::ConflittoSessione& conflitto) {
    return QStringLiteral("Conflitto su %1 : tenuta la modifica di %2")
        .arg(QString::fromStdString(conflitto.match), conflitto.tenuta == portfolio::Lato::locale
                                                          ? QStringLiteral("questo dispositivo")
                                                          : QStringLiteral("un altro dispositivo"));
}

void SyncPortafoglio::registra_esito(const RispostaServizio& risposta, const char* fallito) {
    const std::lock_guard blocco(mutex_);
    if (obbligatorio(risposta)) {
        ultimo_errore_ = "aggiornamento_obbligatorio";
    } else if (revocata(risposta)) {
        ultimo_errore_ = "sessione_revocata";
    } else if (troppo_grande(risposta)) {
        ultimo_errore_ = "troppo_grande";
    } else {
        ultimo_errore_ = fallito;
    }
}

void SyncPortafoglio::registra_errore(const std::exception& e, const char* contesto) {
    log_riga(std::string("[vornic_portafoglio_sync] ") + contesto + ": " + e.what());
    const auto disco = motivo_disco(e);
    const std::lock_guard blocco(mutex_);
    // The data folder is not the network: the line says which failed.
    ultimo_errore_ = disco ? "disco" : "rete";
    motivo_errore_ = disco.value_or(std::string());
}

void SyncPortafoglio::rifiuta_copia(const json& dati, const std::vector<std::string>& motivi) {
    const auto copia = conserva_copia_rifiutata(archivio_.percorso(), dati);
    log_riga("[vornic_portafoglio_sync] copia del servizio rifiutata (" +
             portfolio::unisci_motivi(motivi) + ")" +
             (copia ? ", conservata come " + copia->string() : std::string()));
    const std::lock_guard blocco(mutex_);
    ultimo_errore_ = "copia_rifiutata";
    motivo_errore_ = motivi.front();
}

void SyncPortafoglio::riuscito() {
    const std::lock_guard blocco(mutex_);
    ultima_sincronizzazione_ = adesso();
    ultimo_errore_.reset();
    motivo_errore_.clear();
}

bool SyncPortafoglio::richiedi_pull() {
    std::optional<Credenziali> credenziali;
    {
        const std::lock_guard blocco(mutex_);
        credenziali = credenziali_attuali();
        if (!credenziali || push_in_corso_ || push_in_attesa_ || pull_in_volo_) {
            return false;
        }
        pull_in_volo_ = true;
    }
    std::int64_t locale = 0;
    try {
        locale = versione_locale(archivio_.carica());
    } catch (const std::exception& e) {
        registra_errore(e, "pull fallito");
        const std::lock_guard blocco(mutex_);
        pull_in_volo_ = false;
        return false;
    }
    QMetaObject::invokeMethod(
        lavoratore_, base::consegna_tra_thread([l = lavoratore_, c = *credenziali, locale] {
            l->esegui_pull(c.url, c.token, locale, c.generazione);
        }),
        Qt::QueuedConnection);
    return true;
}

bool SyncPortafoglio::pull_e_applica() {
    std::optional<Credenziali> credenziali;
    {
        const std::lock_guard blocco(mutex_);
        credenziali = credenziali_attuali();
        if (!credenziali || push_in_corso_ || push_in_attesa_) {
            return false;
        }
    }
    try {
        const std::int64_t locale = versione_locale(archivio_.carica());
        const RispostaServizio risposta = richiesta_sync(
            "GET", credenziali->url + "/api/v1/portafoglio", credenziali->token, std::nullopt,
            {{"If-None-Match", etichetta_versione(locale)}}, &chiusura_);
        return applica_pull(risposta, locale, credenziali->generazione);
    } catch (const std::exception& e) {
        registra_errore(e, "pull fallito");
        return false;
    }
}

bool SyncPortafoglio::applica_pull(const RispostaServizio& risposta, std::int64_t locale,
                                   std::uint64_t generazione) {
    {
        const std::lock_guard blocco(mutex_);
        pull_in_volo_ = false;
        if (generazione != generazione_) {
            return false; // stopped, or another session, while the request was out
        }
        if (avvisi_mostrati_) {
            avvisi_.clear();
            avvisi_mostrati_ = false;
        }
    }
    if (risposta.stato != 304 && !risposta_riuscita(risposta)) {
        registra_esito(risposta, "pull_fallito");
        return false;
    }
    try {
        const auto dati = risposta.payload.find("dati");
        const std::int64_t remota = versione_di(campo_o(risposta.payload, "versione", 0));
        const bool piu_nuova = risposta.stato != 304 && dati != risposta.payload.end() &&
                               dati->is_object() && remota > locale;
        Accolta accolta = Accolta::niente;
        if (piu_nuova) {
            {
                // A save since the request was sent is on its way to the service: that push
                // pulls and merges first.
                const std::lock_guard blocco(mutex_);
                if (push_in_attesa_ || push_in_corso_) {
                    ultima_sincronizzazione_ = adesso();
                    return false;
                }
            }
            accolta = accogli_remota(*dati, remota);
            if (accolta == Accolta::rifiutata) {
                return false;
            }
        }
        if (in_sospeso_su_disco()) {
            // Changes the service does not have yet: a push that failed, a merge, another
            // writer of the file. The failure stays on the line until a push goes through.
            _segnala_modifica_locale();
            const std::lock_guard blocco(mutex_);
            ultima_sincronizzazione_ = adesso();
            if (ultimo_errore_ != "push_fallito") {
                ultimo_errore_.reset();
            }
        } else {
            riuscito();
        }
        return accolta != Accolta::niente;
    } catch (const std::exception& e) {
        registra_errore(e, "pull fallito");
        return false;
    }
}

bool SyncPortafoglio::sessione_revocata() const {
    const std::lock_guard blocco(mutex_);
    // An empty optional compares unequal to the text, so having no error gives false.
    return ultimo_errore_ == "sessione_revocata";
}

bool SyncPortafoglio::aggiornamento_obbligatorio() const {
    const std::lock_guard blocco(mutex_);
    return ultimo_errore_ == "aggiornamento_obbligatorio";
}

std::optional<std::string> SyncPortafoglio::ultimo_errore() const {
    const std::lock_guard blocco(mutex_);
    return ultimo_errore_;
}

std::optional<double> SyncPortafoglio::ultima_sincronizzazione() const {
    const std::lock_guard blocco(mutex_);
    return ultima_sincronizzazione_;
}

bool SyncPortafoglio::modifiche_in_sospeso() const {
    const std::lock_guard blocco(mutex_);
    return in_sospeso_ || push_in_attesa_ || push_in_corso_;
}

QString SyncPortafoglio::testo_stato() const {
    const std::lock_guard blocco(mutex_);
    if (url_.empty() || token_.empty()) {
        return {};
    }
    if (ultimo_errore_) {
        return testo_errore(*ultimo_errore_, motivo_errore_);
    }
    if (!avvisi_.empty()) {
        avvisi_mostrati_ = true;
        QStringList righe;
        for (const QString& r : avvisi_) {
            righe << r;
        }
        return righe.join(QStringLiteral(" · "));
    }
    if (!ultima_sincronizzazione_ || in_sospeso_ || push_in_attesa_ || push_in_corso_) {
        return QStringLiteral("Sync: in corso…");
    }
    const QDateTime quando =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(*ultima_sincronizzazione_ * 1000.0));
    return QStringLiteral("☁ Sincronizzato alle %1").arg(quando.toString(QStringLiteral("HH:mm")));
}

} // namespace quillmere::account
