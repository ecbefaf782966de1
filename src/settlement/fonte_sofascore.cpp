#include "settlement/fonte_sofascore.h"

#include "base/log.h"
#include "settlement/aiuti_fonti.h"

namespace quillmere::settlement {

namespace {

// An event gives no row unless its status type is exactly "finished"; riga_con_risultato can
// refuse it as well, from the names and current scores it is handed.
std::optional<RigaFixture> riga(const nlohmann::ordered_json& evento, int sport_id) {
    const auto tipo = testo_json(campo_json(evento, "status"), "type");
    if (!tipo || *tipo != "finished") {
        return std::nullopt;
    }
    auto r =
        riga_con_risultato(testo_json(campo_json(evento, "homeTeam"), "name"),
                           testo_json(campo_json(evento, "awayTeam"), "name"),
                           intero_json(campo_json(campo_json(evento, "homeScore"), "current")),
                           intero_json(campo_json(campo_json(evento, "awayScore"), "current")));
    if (!r) {
        return std::nullopt;
    }
    // A start time that is missing or not an integer does not cost the row: kickoff then stays as
    // riga_con_risultato left it.
    if (const auto& inizio = campo_json(evento, "startTimestamp"); inizio.is_number_integer()) {
        r->kickoff = kickoff_da_epoch(inizio.get<std::int64_t>());
    }
    r->fixture_id = campo_json(evento, "id");
    r->sport_id = sport_id;
    r->fonte = "sofascore";
    return r;
}

} // namespace

FonteSofascore::FonteSofascore(std::shared_ptr<AccessoHttpFonti> http, IndirizziFonte indirizzi)
    : http_(std::move(http))
    , indirizzi_(std::move(indirizzi)) {}

std::vector<RigaFixture> FonteSofascore::fixture_del_giorno(const RichiestaFonte& richiesta) {
    return fetch_fixtures_sofascore(richiesta.giorno, richiesta.sport_ids);
}

std::vector<RigaFixture>
FonteSofascore::fetch_fixtures_sofascore(const QDateTime& giorno,
                                         const std::vector<int>& sport_ids) {
    if (indirizzi_.base.empty()) {
        return {};
    }
    const std::string data = data_trattini(data_calendario(giorno));
    const IntestazioniHttp intestazioni{{"User-Agent", AGENTE_BROWSER},
                                        {"Accept", "application/json"},
                                        {"Referer", indirizzi_.referer},
                                        {"Origin", indirizzi_.origin}};
    std::vector<RigaFixture> righe;
    bool risposto = false;
    for (const auto& slug : slug_sofascore(sport_ids)) {
        const std::string url =
            indirizzi_.base + "/api/v1/sport/" + slug + "/scheduled-events/" + data;
        const auto corpo = http_->_http_get_bytes(url, intestazioni, true);
        if (!corpo) {
            continue;
        }
        const auto risposta = json_limitato(utf8_con_sostituzioni(*corpo));
        if (!risposta || !risposta->is_object()) {
            continue;
        }
        const auto& eventi = campo_json(*risposta, "events");
        if (eventi.is_null()) {
            continue;
        }
        risposto = true;
        if (!eventi.is_array()) {
            continue;
        }
        const int sport = sport_da_slug_sofascore(slug);
        auto del_slug = parse_sofascore(eventi, sport);
        std::move(del_slug.begin(), del_slug.end(), std::back_inserter(righe));
    }
    if (!risposto && http_->tabelle().primo_avviso("sofascore", data)) {
        log_riga("[vornic_esiti] Sofascore feed non disponibile per " + data +
                 " (tipico 404) — cascata continua; ulteriori tentativi oggi silenziosi");
    }
    return righe;
}

std::vector<RigaFixture> parse_sofascore(const nlohmann::ordered_json& eventi, int sport_id) {
    std::vector<RigaFixture> righe;
    for (const auto& e : eventi) {
        if (auto r = riga(e, sport_id)) {
            righe.push_back(std::move(*r));
        }
    }
    return righe;
}

} // namespace quillmere::settlement
