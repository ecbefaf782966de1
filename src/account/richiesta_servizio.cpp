#include "account/richiesta_servizio.h"

#include "base/campi_json.h"
#include "base/testo.h"
#include "base/versione.h"

#include <atomic>
#include <curl/curl.h>
#include <memory>
#include <mutex>

#include <QString>

namespace quillmere::account {

namespace {

std::atomic<long long> timeout_ms{TIMEOUT_S * 1000LL};

void inizializza_curl() {
    static std::once_flag una_volta;
    std::call_once(una_volta, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t scrivi_corpo(char* dati, size_t dimensione, size_t quanti, void* destinazione) {
    auto* corpo = static_cast<std::string*>(destinazione);
    corpo->append(dati, dimensione * quanti);
    return dimensione * quanti;
}

struct ChiudiCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberaLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

std::string utf8_sostituito(const std::string& grezzo) {
    return QString::fromUtf8(grezzo.data(), static_cast<qsizetype>(grezzo.size()))
        .toUtf8()
        .toStdString();
}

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

void imposta_timeout_richieste(std::chrono::milliseconds timeout) {
    timeout_ms.store(timeout.count() > 0 ? timeout.count() : 1);
}

RispostaHttp richiesta_http(std::string_view metodo, const std::string& url,
                            const std::optional<std::string>& corpo_json, std::string_view token,
                            const Intestazioni& extra) {
    RispostaHttp risposta;
    inizializza_curl();
    std::unique_ptr<CURL, ChiudiCurl> curl(curl_easy_init());
    if (!curl) {
        risposta.motivo = "libcurl non disponibile";
        return risposta;
    }
    curl_slist* grezza = nullptr;
    auto aggiungi = [&grezza](const std::string& riga) {
        if (curl_slist* nuova = curl_slist_append(grezza, riga.c_str())) {
            grezza = nuova;
        }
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
    std::unique_ptr<curl_slist, LiberaLista> intestazioni(grezza);

    char errbuf[CURL_ERROR_SIZE] = {0};
    std::string corpo;
    const std::string verbo(metodo);
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    const long long limite = timeout_ms.load();
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limite));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limite));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, intestazioni.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &scrivi_corpo);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &corpo);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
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

    const CURLcode esito = curl_easy_perform(c);
    if (esito == CURLE_OK) {
        risposta.esito = RispostaHttp::Esito::risposta;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &risposta.stato);
        risposta.corpo = utf8_sostituito(corpo);
        return risposta;
    }
    risposta.motivo = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(esito));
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

bool _riuscita(const RispostaServizio& risposta) {
    return risposta.stato == 200 && vero_campo(risposta.payload, "ok");
}

} // namespace quillmere::account
