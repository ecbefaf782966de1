#include "account/vornic_portafoglio_sync.h"

#include "account/lavoratore_sync.h"
#include "base/annidamento_json.h"
#include "base/annotazioni_tsan.h"
#include "base/log.h"
#include "portfolio/archivio.h"
#include "portfolio/documento.h"

#include <array>
#include <chrono>
#include <exception>
#include <string_view>

#include <QDateTime>
#include <QThread>

namespace quillmere::account {

namespace {

using json = nlohmann::ordered_json;

// Deep enough for any portfolio; deeper bodies are refused before parsing.
constexpr int ANNIDAMENTO_MASSIMO_SYNC = 1000;

constexpr std::array<std::string_view, 4> ERRORI_SESSIONE_REVOCATA = {
    "account_bannato", "sessione_scaduta", "token_non_valido", "sessione_non_valida"};

json payload(bool ok, const char* errore) {
    json p = json::object();
    p["ok"] = ok;
    if (errore) {
        p["errore"] = errore;
    }
    return p;
}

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

std::int64_t versione_locale(const portfolio::Documento& documento) {
    const auto v = documento.find("_sync_versione");
    return v == documento.end() ? 0 : versione_di(*v);
}

double adesso() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

json campo_o(const json& origine, const char* chiave, json predefinito) {
    const auto v = origine.find(chiave);
    return v == origine.end() ? predefinito : *v;
}

} // namespace

RispostaServizio richiesta_sync(std::string_view metodo, const std::string& url,
                                std::string_view token, const std::optional<json>& corpo,
                                const Intestazioni& extra) {
    RispostaServizio risultato;
    std::optional<std::string> testo;
    if (corpo) {
        testo = corpo_json(*corpo);
    }
    const RispostaHttp http = richiesta_http(metodo, url, testo, token, extra);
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
        json corpo = json::object();
        corpo["dati"] = archivio_.carica();
        const RispostaServizio risposta = richiesta_sync(
            "POST", credenziali.url + "/api/v1/portafoglio", credenziali.token, corpo);
        if (!risposta_riuscita(risposta)) {
            registra_esito(risposta, "push_fallito");
            return;
        }
        const std::int64_t versione = versione_di(campo_o(risposta.payload, "versione", 0));
        {
            const std::lock_guard blocco(mutex_);
            if (generazione_ != credenziali.generazione) {
                return; // stopped or another account meanwhile: its file is not ours to mark
            }
        }
        archivio_.aggiornamento_bloccato(
            [versione](portfolio::Documento& d) { d["_sync_versione"] = versione; },
            portfolio::ModoSalvataggio::silenzioso);
        _riuscito();
    } catch (const std::exception& e) {
        log_riga(std::string("[vornic_portafoglio_sync] push fallito: ") + e.what());
        const std::lock_guard blocco(mutex_);
        ultimo_errore_ = "rete";
    }
}

void SyncPortafoglio::registra_esito(const RispostaServizio& risposta, const char* fallito) {
    const std::lock_guard blocco(mutex_);
    if (obbligatorio(risposta)) {
        ultimo_errore_ = "aggiornamento_obbligatorio";
    } else if (revocata(risposta)) {
        ultimo_errore_ = "sessione_revocata";
    } else {
        ultimo_errore_ = fallito;
    }
}

void SyncPortafoglio::_riuscito() {
    const std::lock_guard blocco(mutex_);
    ultima_sincronizzazione_ = adesso();
    ultimo_errore_.reset();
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
        log_riga(std::string("[vornic_portafoglio_sync] pull fallito: ") + e.what());
        const std::lock_guard blocco(mutex_);
        pull_in_volo_ = false;
        ultimo_errore_ = "rete";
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
        const RispostaServizio risposta =
            richiesta_sync("GET", credenziali->url + "/api/v1/portafoglio", credenziali->token,
                           std::nullopt, {{"If-None-Match", etichetta_versione(locale)}});
        return applica_pull(risposta, locale, credenziali->generazione);
    } catch (const std::exception& e) {
        log_riga(std::string("[vornic_portafoglio_sync] pull fallito: ") + e.what());
        const std::lock_guard blocco(mutex_);
        ultimo_errore_ = "rete";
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
    }
    if (risposta.stato == 304) {
        _riuscito();
        return false;
    }
    if (!risposta_riuscita(risposta)) {
        registra_esito(risposta, "pull_fallito");
        return false;
    }
    _riuscito();
    const auto dati = risposta.payload.find("dati");
    const std::int64_t remota = versione_di(campo_o(risposta.payload, "versione", 0));
    if (dati == risposta.payload.end() || !dati->is_object() || remota <= locale) {
        return false;
    }
    try {
        return archivio_.aggiornamento_bloccato_se(
            [this, &dati, remota](portfolio::Documento& documento) {
                {
                    // A save since the request was sent is on its way to the service: the
                    // copy received is older than it.
                    const std::lock_guard blocco(mutex_);
                    if (push_in_attesa_ || push_in_corso_) {
                        return false;
                    }
                }
                if (versione_locale(documento) >= remota) {
                    return false;
                }
                portfolio::Documento nuovo = json::object();
                nuovo["version"] = campo_o(*dati, "version", 1);
                nuovo["conti"] = campo_o(*dati, "conti", json::object());
                nuovo["sessioni"] = campo_o(*dati, "sessioni", json::array());
                nuovo["movimenti"] = campo_o(*dati, "movimenti", json::array());
                nuovo["_sync_versione"] = remota;
                // Keys of this device's own (the file's owner) stay with the file, whatever
                // the copy received says.
                for (auto it = documento.begin(); it != documento.end(); ++it) {
                    if (!nuovo.contains(it.key())) {
                        nuovo[it.key()] = it.value();
                    }
                }
                portfolio::_migra_documento(nuovo);
                documento = std::move(nuovo);
                return true;
            },
            portfolio::ModoSalvataggio::silenzioso);
    } catch (const std::exception& e) {
        log_riga(std::string("[vornic_portafoglio_sync] pull fallito: ") + e.what());
        const std::lock_guard blocco(mutex_);
        ultimo_errore_ = "rete";
        return false;
    }
}

bool SyncPortafoglio::sessione_revocata() const {
    const std::lock_guard blocco(mutex_);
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

QString SyncPortafoglio::testo_stato() const {
    const std::lock_guard blocco(mutex_);
    if (url_.empty() || token_.empty()) {
        return {};
    }
    if (ultimo_errore_) {
        return QStringLiteral("⚠ Sync: connessione al server non riuscita, riprovo "
                              "automaticamente.");
    }
    if (!ultima_sincronizzazione_) {
        return QStringLiteral("Sync: in corso…");
    }
    const QDateTime quando =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(*ultima_sincronizzazione_ * 1000.0));
    return QStringLiteral("☁ Sincronizzato alle %1").arg(quando.toString(QStringLiteral("HH:mm")));
}

} // namespace quillmere::account
