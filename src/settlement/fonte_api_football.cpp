#include "settlement/fonte_api_football.h"

#include "base/testo.h"
#include "settlement/aiuti_fonti.h"

namespace quillmere::settlement {

namespace {

constexpr const char* AGENTE_API = "Quillmere-Vornic/portafoglio";

struct Tentativo {
    std::string url;
    IntestazioniHttp intestazioni;
};

bool ha_errori(const nlohmann::ordered_json& risposta) {
    const auto& errori = campo_json(risposta, "errors");
    return (errori.is_array() || errori.is_object()) ? !errori.empty()
                                                     : !errori.is_null() && errori != "";
}

bool giorno_vuoto_valido(const nlohmann::ordered_json& risposta) {
    const auto& risultati = campo_json(risposta, "results");
    const auto& lista = campo_json(risposta, "response");
    return (risultati.is_number_integer() && risultati.get<long long>() == 0) ||
           (lista.is_array() && lista.empty());
}

} // namespace

FonteApiFootball::FonteApiFootball(std::shared_ptr<AccessoHttpFonti> http,
                                   const ImpostazioniFonti& impostazioni, std::string provider)
    : http_(std::move(http))
    , url_apisports_(impostazioni.url_apisports)
    , url_rapidapi_(impostazioni.url_rapidapi)
    , host_rapidapi_(impostazioni.host_rapidapi)
    , provider_(std::move(provider)) {}

std::vector<RigaFixture> FonteApiFootball::fixture_del_giorno(const RichiestaFonte& richiesta) {
    return fetch_fixtures_api(richiesta.api_key, richiesta.giorno, provider_);
}

std::vector<RigaFixture> FonteApiFootball::fetch_fixtures_api(std::string_view api_key,
                                                              const QDateTime& giorno,
                                                              std::string_view provider) {
    const std::string chiave(rifila(api_key));
    if (chiave.empty()) {
        return {};
    }
    const std::string p = minuscolo_ascii(provider);
    const std::string fonte = p == "auto" ? "api-sports" : p;
    // The date as the day is written, not moved to local time.
    const std::string query = "?date=" + data_trattini(giorno.date()) + "&status=FT";
    std::vector<Tentativo> tentativi;
    if ((p == "auto" || p == "apisports") && !url_apisports_.empty()) {
        tentativi.push_back({url_apisports_ + "/fixtures" + query,
                             {{"x-apisports-key", chiave}, {"User-Agent", AGENTE_API}}});
    }
    if ((p == "auto" || p == "rapidapi") && !url_rapidapi_.empty()) {
        tentativi.push_back({url_rapidapi_ + "/v3/fixtures" + query,
                             {{"x-rapidapi-key", chiave},
                              {"x-rapidapi-host", host_rapidapi_},
                              {"User-Agent", AGENTE_API}}});
    }
    for (const auto& t : tentativi) {
        const auto risposta = http_->_http_get_json(t.url, t.intestazioni);
        if (!risposta || ha_errori(*risposta)) {
            continue;
        }
        auto righe = _parse_fixtures_payload(*risposta, fonte);
        if (!righe.empty() || giorno_vuoto_valido(*risposta)) {
            return righe;
        }
    }
    return {};
}

std::vector<RigaFixture> _parse_fixtures_payload(const nlohmann::ordered_json& risposta,
                                                 const std::string& fonte) {
    std::vector<RigaFixture> righe;
    const auto& lista = campo_json(risposta, "response");
    if (!lista.is_array()) {
        return righe;
    }
    for (const auto& voce : lista) {
        const auto& squadre = campo_json(voce, "teams");
        const auto& gol = campo_json(voce, "goals");
        auto r = riga_con_risultato(testo_json(campo_json(squadre, "home"), "name"),
                                    testo_json(campo_json(squadre, "away"), "name"),
                                    intero_json(campo_json(gol, "home")),
                                    intero_json(campo_json(gol, "away")));
        if (!r) {
            continue;
        }
        const auto& fixture = campo_json(voce, "fixture");
        r->kickoff = testo_json(fixture, "date");
        r->fixture_id = campo_json(fixture, "id");
        r->sport_id = 1;
        r->fonte = fonte;
        righe.push_back(std::move(*r));
    }
    return righe;
}

} // namespace quillmere::settlement
