#include "settlement/accesso_http_fonti.h"

#include "base/annidamento_json.h"
#include "base/log.h"
#include "base/testo.h"

#include <QString>
#include <QStringDecoder>

namespace quillmere::settlement {

namespace {

// The first `n` characters of a URL for a log line (whole code points).
std::string inizio_url(const std::string& url, size_t n) {
    size_t pos = 0;
    for (size_t i = 0; i < n && pos < url.size(); ++i) {
        leggi_codice(url, pos);
    }
    return url.substr(0, pos);
}

std::string riga_stato(std::string_view etichetta, long stato, const std::string& url) {
    return "[vornic_esiti] " + std::string(etichetta) + " HTTP " + std::to_string(stato) + " (" +
           inizio_url(url, 70) + "…)";
}

std::string riga_errore(std::string_view etichetta, const std::string& errore) {
    return "[vornic_esiti] " + std::string(etichetta) + " errore di rete: " + errore;
}

// A failure of the browser path after which the plain client is not tried: the source sent
// more than any answer of it can be, or the request was cancelled or its time is up.
bool senza_ripiego(const RispostaGet& r) {
    const http::Interruzione limiti = AmbitoRichiesteFonti::corrente();
    return r.troppo_grande || limiti.annullata_ora() || limiti.scaduta();
}

// An oversized body is written to the log even by the quiet GETs: it is no ordinary miss.
void segnala_troppo_grande(const RispostaGet& r, std::string_view etichetta,
                           const std::string& url) {
    if (r.troppo_grande) {
        log_riga("[vornic_esiti] " + std::string(etichetta) + " (" + inizio_url(url, 70) +
                 "…): " + r.errore);
    }
}

// Statuses from 100 to 399 pass, redirects included. A value below 100 is no HTTP status, so 0
// counts as an error too.
bool stato_errore(long stato) {
    return stato >= 400 || stato < 100;
}

IntestazioniHttp intestazioni_testo() {
    return {{"User-Agent", AGENTE_BROWSER},
            {"Accept", "text/html,application/xhtml+xml,application/json;q=0.9,*/*;q=0.8"},
            {"Accept-Language", "en-US,en;q=0.9,it;q=0.8"}};
}

} // namespace

AccessoHttpFonti::AccessoHttpFonti(std::shared_ptr<ClientHttpFonti> semplice,
                                   std::shared_ptr<ClientHttpFonti> browser,
                                   std::shared_ptr<TabelleFonti> tabelle)
    : semplice_(std::move(semplice))
    , browser_(std::move(browser))
    , tabelle_(std::move(tabelle)) {
    // A private table replaces a missing one, so the methods can use tabelle_ without a null test.
    // Instances given the same table share its blocks. There is no such default for semplice,
    // which must not be null.
    if (!tabelle_) {
        tabelle_ = std::make_shared<TabelleFonti>();
    }
}

std::optional<nlohmann::ordered_json>
AccessoHttpFonti::_http_get_json(const std::string& url, const IntestazioniHttp& intestazioni) {
    // Returns nullopt_t, which converts to the method's return type, so each failure below can be
    // logged and returned in one statement.
    const auto fallito = [&url](const std::string& errore) {
        log_riga("[vornic_esiti] fetch fallito (" + inizio_url(url, 60) + "…): " + errore);
        return std::nullopt;
    };
    const RispostaGet r = semplice_->get({url, intestazioni, TIMEOUT_FONTI_DEFAULT});
    if (!r.risposta) {
        return fallito(r.errore);
    }
    if (stato_errore(r.stato)) {
        return fallito("HTTP " + std::to_string(r.stato));
    }
    // Checked before parsing, since json_limitato would give nothing for such bytes and the fault
    // would look like ordinary invalid JSON.
    if (!utf8_valido(r.corpo)) {
        throw std::runtime_error("risposta non in UTF-8 (" + inizio_url(url, 60) + "…)");
    }
    auto letto = json_limitato(r.corpo);
    if (!letto) {
        return fallito("JSON non valido");
    }
    return letto;
}

std::optional<std::string> AccessoHttpFonti::_http_get_bytes(const std::string& url,
                                                             const IntestazioniHttp& intestazioni,
                                                             bool silenzioso) {
    const RichiestaGet richiesta{url, intestazioni, TIMEOUT_FONTI_DEFAULT};
    if (browser_) {
        const RispostaGet r = browser_->get(richiesta);
        if (r.risposta) {
            if (r.stato == 200 && !r.corpo.empty()) {
                return r.corpo;
            }
            if (!silenzioso) {
                log_riga(riga_stato("http", r.stato, url));
            }
            return std::nullopt;
        }
        if (!silenzioso) {
            log_riga(riga_errore("http", r.errore));
        } else {
            segnala_troppo_grande(r, "http", url);
        }
        if (senza_ripiego(r)) {
            return std::nullopt;
        }
    }
    const RispostaGet r = semplice_->get(richiesta);
    if (r.risposta && !stato_errore(r.stato)) {
        return r.corpo;
    }
    if (!silenzioso) {
        log_riga(r.risposta ? riga_stato("http", r.stato, url) : riga_errore("http", r.errore));
    } else {
        segnala_troppo_grande(r, "http", url);
    }
    return std::nullopt;
}

std::optional<std::string> AccessoHttpFonti::_http_get_text(const std::string& url,
                                                            const IntestazioniHttp& extra,
                                                            std::chrono::milliseconds timeout,
                                                            std::string_view etichetta) {
    if (tabelle_->bloccata(etichetta)) {
        return std::nullopt;
    }
    const RichiestaGet richiesta{url, unisci_intestazioni(intestazioni_testo(), extra), timeout};
    if (browser_) {
        const RispostaGet r = browser_->get(richiesta);
        if (r.risposta && r.stato == 200 && !r.corpo.empty()) {
            return utf8_con_sostituzioni(r.corpo);
        }
        if (r.risposta && r.stato != 200) {
            _segna_fonte_bloccata(etichetta, r.stato);
            _log_http_limitato(etichetta, riga_stato(etichetta, r.stato, url));
            return std::nullopt;
        }
        if (!r.risposta) {
            _log_http_limitato(etichetta, riga_errore(etichetta, r.errore));
            if (senza_ripiego(r)) {
                return std::nullopt;
            }
        }
    }
    const RispostaGet r = semplice_->get(richiesta);
    if (!r.risposta) {
        _log_http_limitato(etichetta, riga_errore(etichetta, r.errore));
        return std::nullopt;
    }
    if (stato_errore(r.stato)) {
        _segna_fonte_bloccata(etichetta, r.stato);
        _log_http_limitato(etichetta, riga_stato(etichetta, r.stato, url));
        return std::nullopt;
    }
    return utf8_con_sostituzioni(r.corpo);
}

std::optional<std::string>
AccessoHttpFonti::_http_get_bytes_quiet(const std::string& url, const IntestazioniHttp& extra,
                                        std::chrono::milliseconds timeout,
                                        std::string_view etichetta) {
    const IntestazioniHttp base{{"User-Agent", AGENTE_BROWSER}, {"Accept", "*/*"}};
    const RichiestaGet richiesta{url, unisci_intestazioni(base, extra), timeout};
    if (browser_) {
        const RispostaGet r = browser_->get(richiesta);
        if (r.risposta) {
            if (r.stato == 200 && !r.corpo.empty()) {
                return r.corpo;
            }
            log_riga(riga_stato(etichetta, r.stato, url));
            return std::nullopt;
        }
        log_riga(riga_errore(etichetta, r.errore));
        if (senza_ripiego(r)) {
            return std::nullopt;
        }
    }
    const RispostaGet r = semplice_->get(richiesta);
    if (r.risposta && !stato_errore(r.stato)) {
        return r.corpo;
    }
    log_riga(r.risposta ? riga_stato(etichetta, r.stato, url) : riga_errore(etichetta, r.errore));
    return std::nullopt;
}

std::optional<std::string> AccessoHttpFonti::http_get_semplice(const std::string& url,
                                                               const IntestazioniHttp& intestazioni,
                                                               std::string& errore) {
    const RispostaGet r = semplice_->get({url, intestazioni, TIMEOUT_FONTI_DEFAULT});
    if (!r.risposta) {
        errore = r.errore;
        return std::nullopt;
    }
    if (stato_errore(r.stato)) {
        errore = "HTTP " + std::to_string(r.stato);
        return std::nullopt;
    }
    return r.corpo;
}

std::optional<nlohmann::ordered_json> AccessoHttpFonti::http_get_json_semplice(
    const std::string& url, const IntestazioniHttp& intestazioni, std::string_view etichetta) {
    std::string errore;
    const auto corpo = http_get_semplice(url, intestazioni, errore);
    std::optional<nlohmann::ordered_json> risposta;
    if (corpo) {
        risposta = json_limitato(utf8_con_sostituzioni(*corpo));
        errore = risposta ? errore : "JSON non valido";
    }
    if (!risposta) {
        log_riga("[vornic_esiti] " + std::string(etichetta) + " fallito: " + errore);
    }
    return risposta;
}

void AccessoHttpFonti::_segna_fonte_bloccata(std::string_view etichetta, long stato) {
    if (minuscolo_ascii(etichetta) != "scoremer" || stato != 403) {
        return;
    }
    if (tabelle_->blocca(etichetta)) {
        log_riga("[vornic_esiti] " + std::string(etichetta) +
                 ": HTTP 403 — fonte disabilitata per questo avvio (fail-fast, evita freeze UI)");
    }
}

void AccessoHttpFonti::_log_http_limitato(std::string_view etichetta, std::string_view riga) {
    tabelle_->log_limitato(etichetta, riga);
}

IntestazioniHttp unisci_intestazioni(IntestazioniHttp base, const IntestazioniHttp& sopra) {
    for (const auto& [nome, valore] : sopra) {
        const std::string chiave = minuscolo_ascii(nome);
        // Drops the defaults that the caller also names, so "user-agent" replaces "User-Agent".
        // The caller's headers are then appended as they are, and a name repeated among them stays
        // repeated.
        std::erase_if(base,
                      [&chiave](const auto& h) { return minuscolo_ascii(h.first) == chiave; });
    }
    base.insert(base.end(), sopra.begin(), sopra.end());
    return base;
}

std::string utf8_con_sostituzioni(std::string_view grezzo) {
    // Decoding puts in the replacement character and encoding again gives valid UTF-8. A lone byte
    // 0xE8 becomes the three bytes EF BF BD, so the text can grow.
    return QString::fromUtf8(grezzo.data(), static_cast<qsizetype>(grezzo.size()))
        .toUtf8()
        .toStdString();
}

bool utf8_valido(std::string_view testo) {
    QStringDecoder decodifica(QStringDecoder::Utf8);
    // The decoder returns a lazy object and converts only when that is turned into a QString.
    // Without this variable hasError would have nothing to report.
    const QString letto =
        decodifica(QByteArrayView(testo.data(), static_cast<qsizetype>(testo.size())));
    return !decodifica.hasError();
}

std::optional<nlohmann::ordered_json> json_limitato(std::string_view testo, int profondita) {
    // Depth is measured on the raw text, so a text that nests too deeply is refused before a tree
    // is built from it.
    if (!base::annidamento_entro(testo, profondita)) {
        return std::nullopt;
    }
    // The last two arguments mean no callback and no exceptions: invalid text comes back as a
    // discarded value, which must be tested for. The text "null" is valid and gives a JSON null,
    // not an empty optional.
    auto letto = nlohmann::ordered_json::parse(testo.begin(), testo.end(), nullptr, false);
    if (letto.is_discarded()) {
        return std::nullopt;
    }
    return letto;
}

} // namespace quillmere::settlement
