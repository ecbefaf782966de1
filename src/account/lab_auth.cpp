#include "account/lab_auth.h"

#include "base/campi_json.h"
#include "base/log.h"
#include "base/testo.h"

#include <cmath>
#include <cstdlib>

namespace quillmere::account {

namespace {

using json = nlohmann::ordered_json;

// Lets the service's own text win and fills in the default when the field came back empty.
std::string oppure(std::string valore, const char* predefinito) {
    return valore.empty() ? std::string(predefinito) : valore;
}

EsitoAuth fallimento(std::string errore, std::string messaggio, std::string url_download = {}) {
    EsitoAuth esito;
    esito.errore = std::move(errore);
    esito.messaggio = std::move(messaggio);
    esito.url_download = std::move(url_download);
    return esito;
}

// A refused build: the service's download address comes with the package's digest.
EsitoAuth fallimento_servizio(const json& payload, const char* errore_predefinito,
                              const char* messaggio_predefinito) {
    EsitoAuth esito = fallimento(oppure(testo_campo(payload, "errore"), errore_predefinito),
                                 oppure(testo_campo(payload, "messaggio"), messaggio_predefinito),
                                 testo_campo(payload, "url_download"));
    esito.sha256 = std::string(rifila(testo_campo(payload, "sha256")));
    return esito;
}

} // namespace

// An address that is empty after rifila selects the default service.
std::string indirizzo_servizio(std::string_view auth_api_url) {
    const std::string_view pulito = rifila(auth_api_url);
    return pulito.empty() ? std::string(DEFAULT_AUTH_API_URL) : std::string(pulito);
}

// Drops trailing slashes because the callers append paths that begin with one: "servizio//"
// becomes "servizio", then "servizio/api/v1/login". An address made only of slashes ends up empty
// and falls back to the default.
std::string _url_base(std::string_view api_url) {
    std::string base = indirizzo_servizio(api_url);
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    return base.empty() ? std::string(DEFAULT_AUTH_API_URL) : base;
}

// All or nothing: without a Redis address, a token and an email there is no session, even if the
// service reported success. The expiry is optional and its absence does not reject the session.
std::optional<SessioneAuth> _sessione_da_payload(const json& payload) {
    SessioneAuth sessione;
    sessione.redis_url = std::string(rifila(testo_campo(payload, "redis_url")));
    sessione.token = std::string(rifila(testo_campo(payload, "token")));
    sessione.email = std::string(rifila(testo_campo(payload, "email")));
    if (sessione.redis_url.empty() || sessione.token.empty() || sessione.email.empty()) {
        return std::nullopt;
    }
    if (payload.is_object()) {
        if (const auto it = payload.find("scade_il"); it != payload.end()) {
            sessione.scade_il = numero(*it, Lettura::anche_testo);
        }
    }
    return sessione;
}

EsitoAuth login(std::string_view identificativo, std::string_view password,
                std::string_view api_url) {
    json corpo = json::object();
    corpo["email"] = std::string(rifila(identificativo));
    corpo["password"] = std::string(password);
    const RispostaServizio risposta =
        _richiesta_json("POST", _url_base(api_url) + "/api/v1/login", corpo);
    if (risposta_riuscita(risposta)) {
        auto sessione = _sessione_da_payload(risposta.payload);
        if (!sessione) {
            log_riga("[lab_auth] Login riuscito ma senza credenziali Redis.");
            return fallimento("redis_mancante",
                              "Login ok ma il server non ha restituito le credenziali Redis.");
        }
        EsitoAuth esito;
        esito.ok = true;
        esito.sessione = std::move(sessione);
        esito.messaggio = oppure(testo_campo(risposta.payload, "messaggio"), "Accesso effettuato.");
        return esito;
    }
    EsitoAuth esito =
        fallimento_servizio(risposta.payload, "login_fallito", "Accesso non riuscito.");
    log_riga("[lab_auth] Login non riuscito (" + esito.errore + ", HTTP " +
             std::to_string(risposta.stato) + ").");
    return esito;
}

EsitoAuth ripristina_sessione(std::string_view api_url) {
    const auto locale = carica_sessione_locale();
    if (!locale) {
        return fallimento("nessuna_sessione", "Nessuna sessione salvata.");
    }
    const std::string token = testo_campo(*locale, "token");
    const RispostaServizio risposta =
        _richiesta_json("GET", _url_base(api_url) + "/api/v1/session", std::nullopt, token);
    if (risposta_riuscita(risposta)) {
        auto sessione = _sessione_da_payload(risposta.payload);
        if (!sessione) {
            cancella_sessione_locale();
            log_riga("[lab_auth] Sessione valida ma senza credenziali Redis.");
            return fallimento("redis_mancante", "Sessione ok ma Redis non disponibile dal server.");
        }
        salva_sessione_locale(*sessione, true);
        EsitoAuth esito;
        esito.ok = true;
        esito.sessione = std::move(sessione);
        esito.messaggio = "Sessione ripristinata.";
        return esito;
    }
    const std::string errore =
        oppure(testo_campo(risposta.payload, "errore"), "sessione_non_valida");
    if (errore != "aggiornamento_obbligatorio") {
        cancella_sessione_locale();
    }
    log_riga("[lab_auth] Ripristino della sessione non riuscito (" + errore + ", HTTP " +
             std::to_string(risposta.stato) + ").");
    EsitoAuth esito = fallimento_servizio(risposta.payload, "sessione_non_valida",
                                          "Sessione scaduta. Accedi di nuovo.");
    esito.errore = errore;
    return esito;
}

void logout(std::string_view api_url, const std::optional<std::string>& token) {
    if (token && !token->empty()) {
        json corpo = json::object();
        corpo["token"] = *token;
        const RispostaServizio risposta =
            _richiesta_json("POST", _url_base(api_url) + "/api/v1/logout", corpo, *token);
        if (!risposta_riuscita(risposta)) {
            log_riga("[lab_auth] Logout sul server non riuscito (HTTP " +
                     std::to_string(risposta.stato) + "): sessione locale cancellata comunque.");
        }
    }
    cancella_sessione_locale();
}

std::pair<bool, json> richiedi_info_account(std::string_view token, std::string_view api_url) {
    RispostaServizio risposta =
        _richiesta_json("GET", _url_base(api_url) + "/api/v1/me", std::nullopt, token);
    if (risposta_riuscita(risposta)) {
        return {true, std::move(risposta.payload)};
    }
    json payload = std::move(risposta.payload);
    payload["errore"] = oppure(testo_campo(payload, "errore"), "richiesta_fallita");
    payload["messaggio"] =
        oppure(testo_campo(payload, "messaggio"), "Impossibile leggere i dati dell'account.");
    return {false, std::move(payload)};
}

std::pair<bool, std::string> richiedi_elimina_account(std::string_view token,
                                                      std::string_view api_url) {
    json corpo = json::object();
    corpo["conferma"] = true;
    const RispostaServizio risposta =
        _richiesta_json("POST", _url_base(api_url) + "/api/v1/account/elimina", corpo, token);
    if (risposta_riuscita(risposta)) {
        return {true, oppure(testo_campo(risposta.payload, "messaggio"),
                             "Account eliminato definitivamente.")};
    }
    return {false, oppure(testo_campo(risposta.payload, "messaggio"),
                          "Impossibile eliminare l'account. Riprova più tardi.")};
}

} // namespace quillmere::account
