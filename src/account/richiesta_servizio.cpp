#include "account/richiesta_servizio.h"

#include "base/campi_json.h"
#include "base/testo.h"
#include "base/versione.h"
#include "http/trasferimento_curl.h"

#include <atomic>

#include <QString>

namespace quillmere::account {

namespace {

std::atomic<long long> timeout_ms{TIMEOUT_S * 1000LL};

// The round trip through QString turns invalid bytes into U+FFFD. Without it a single bad byte
// would make the JSON parser reject the whole body.
std::string utf8_sostituito(const std::string& grezzo) {
    return QString::fromUtf8(grezzo.data(), static_cast<qsizetype>(grezzo.size()))
        .toUtf8()
        .toStdString();
}

// Made-up failures carry `ok` false, so _riuscita and readers of `errore` treat them like any
// other payload.
nlohmann::ordered_json payload_errore(std::string errore, std::string messaggio) {
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    p["ok"] = false;
    p["errore"] = std::move(errore);
    p["messaggio"] = std::move(messaggio);
    return p;
}

} // namespace

std::chrono::milliseconds timeout_richieste() {
    return std::chrono::milliseconds(timeout_ms.load());
}

// Zero and negative values become 1 ms, because libcurl takes a time-out of 0 as no limit at all.
void imposta_timeout_richieste(std::chrono::milliseconds timeout) {
    timeout_ms.store(timeout.count() > 0 ? timeout.count() : 1);
}

RispostaHttp richiesta_http(std::string_view metodo, const std::string& url,
                            const std::optional<std::string>& corpo_json, std::string_view token,
                            const Intestazioni& extra, const std::atomic<bool>* annullata) {
    RispostaHttp risposta;
    if (corpo_json && corpo_json->size() > LIMITE_SCAMBIO_PORTAFOGLIO) {
        risposta.esito = RispostaHttp::Esito::troppo_grande;
        risposta.motivo = "dati da inviare oltre " +
                          std::to_string(LIMITE_SCAMBIO_PORTAFOGLIO >> 20) + " MiB, non inviati";
        return risposta;
    }
    http::CurlUnico curl = http::nuovo_curl();
    if (!curl) {
        risposta.motivo = "libcurl non disponibile";
        return risposta;
    }
    curl_slist* grezza = nullptr;
    auto aggiungi = [&grezza](const std::string& riga) {
        http::aggiungi_intestazione(grezza, riga);
    };
    aggiungi("Accept: application/json");
    aggiungi("X-Versione-Lab: " + std::to_string(VERSIONE_LAB));
    // Large bodies go at once, without waiting for "100 Continue".
    aggiungi("Expect:");
    if (corpo_json) {
        aggiungi("Content-Type: application/json; charset=utf-8");
    }
    if (!token.empty()) {
        aggiungi("Authorization: Bearer " + std::string(token));
    }
    for (const auto& [nome, valore] : extra) {
        aggiungi(nome + ": " + valore);
    }
    http::ListaUnica intestazioni(grezza);

    char errbuf[CURL_ERROR_SIZE] = {0};
    std::string corpo;
    const std::string verbo(metodo);
    CURL* c = curl.get();
    http::imposta_trasferimento(c, url, static_cast<long>(timeout_ms.load()), intestazioni.get(),
                                &corpo, errbuf);
    http::CorpoLimitato limitato{&corpo, LIMITE_RISPOSTA_SERVIZIO};
    http::imposta_corpo_limitato(c, &limitato);
    if (verbo == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else {
        if (verbo == "POST") {
            curl_easy_setopt(c, CURLOPT_POST, 1L);
        } else {
            curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, verbo.c_str());
        }
        // libcurl keeps its own copy of the body for the whole transfer.
        const std::string dati = corpo_json ? *corpo_json : std::string();
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(dati.size()));
        curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, dati.c_str());
    }

    const CURLcode esito =
        annullata != nullptr
            ? http::esegui_interrompibile(c, http::Interruzione{.annullata = annullata})
            : curl_easy_perform(c);
    if (esito == CURLE_OK) {
        risposta.esito = RispostaHttp::Esito::risposta;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &risposta.stato);
        risposta.corpo = utf8_sostituito(corpo);
        return risposta;
    }
    if (limitato.superato || esito == CURLE_FILESIZE_EXCEEDED) {
        risposta.esito = RispostaHttp::Esito::troppo_grande;
        risposta.motivo =
            "risposta oltre " + std::to_string(LIMITE_RISPOSTA_SERVIZIO >> 20) + " MiB, rifiutata";
        return risposta;
    }
    risposta.motivo = http::motivo_errore(errbuf, esito);
    if (esito == CURLE_OPERATION_TIMEDOUT) {
        // A time-out before the connection was made is a connection failure.
        curl_off_t connessione = 0;
        curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connessione);
        risposta.esito = connessione > 0 ? RispostaHttp::Esito::timeout : RispostaHttp::Esito::rete;
    }
    return risposta;
}

std::string corpo_json(const nlohmann::ordered_json& oggetto) {
    return oggetto.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

RispostaServizio _richiesta_json(std::string_view metodo, const std::string& url,
                                 const std::optional<nlohmann::ordered_json>& corpo,
                                 std::string_view token) {
    RispostaServizio risultato;
    std::optional<std::string> testo;
    if (corpo) {
        testo = corpo_json(*corpo);
    }
    const RispostaHttp http = richiesta_http(metodo, url, testo, token);
    switch (http.esito) {
    case RispostaHttp::Esito::rete:
        risultato.payload =
            payload_errore("rete", "Impossibile contattare il server di accesso (" + http.motivo +
                                       "). Avvia lab_auth_server e riprova.");
        return risultato;
    case RispostaHttp::Esito::timeout:
        risultato.payload =
            payload_errore("timeout", "Il server di accesso non risponde. Riprova tra poco.");
        return risultato;
    case RispostaHttp::Esito::troppo_grande:
        risultato.payload =
            payload_errore("troppo_grande",
                           "Scambio con il server di accesso troppo grande (" + http.motivo + ").");
        return risultato;
    case RispostaHttp::Esito::risposta:
        break;
    }
    risultato.stato = http.stato;
    if (rifila(http.corpo).empty()) {
        return risultato;
    }
    auto letto = nlohmann::ordered_json::parse(http.corpo, nullptr, false);
    if (letto.is_discarded()) {
        risultato.payload =
            payload_errore("risposta_non_valida", "Risposta non valida dal server di accesso.");
    } else if (!letto.is_object()) {
        risultato.payload = payload_errore("risposta_non_valida", "Risposta non valida.");
    } else {
        risultato.payload = std::move(letto);
    }
    return risultato;
}

bool risposta_riuscita(const RispostaServizio& risposta) {
    return risposta.stato == 200 && vero_campo(risposta.payload, "ok");
}

} // namespace quillmere::account
