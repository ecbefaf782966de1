#include "settlement/fonte_fotmob.h"

#include "base/log.h"
#include "settlement/aiuti_fonti.h"

namespace quillmere::settlement {

namespace {

// The long name wins; the short one is read when testo_json finds no long one.
std::optional<std::string> nome(const nlohmann::ordered_json& squadra) {
    if (auto lungo = testo_json(squadra, "longName")) {
        return lungo;
    }
    return testo_json(squadra, "name");
}

std::optional<RigaFixture> riga(const nlohmann::ordered_json& partita) {
    const auto& stato = campo_json(partita, "status");
    const auto& finita = campo_json(stato, "finished");
    // The type is tested first because get<bool> throws on a value that is not a boolean; such a
    // match counts as unfinished.
    if (!finita.is_boolean() || !finita.get<bool>()) {
        return std::nullopt;
    }
    const auto& casa = campo_json(partita, "home");
    const auto& ospiti = campo_json(partita, "away");
    auto r = riga_con_risultato(nome(casa), nome(ospiti), intero_json(campo_json(casa, "score")),
                                intero_json(campo_json(ospiti, "score")));
    if (!r) {
        return std::nullopt;
    }
    if (const auto utc = testo_json(stato, "utcTime")) {
        // If the ISO conversion fails the received text is stored unchanged, so readers of kickoff
        // can meet either form.
        r->kickoff = kickoff_da_iso(*utc).value_or(*utc);
    }
    // Copied as JSON, so a numeric id stays a number and a text id stays text.
    r->fixture_id = campo_json(partita, "id");
    r->sport_id = 1;
    r->fonte = "fotmob";
    return r;
}

} // namespace

FonteFotmob::FonteFotmob(std::shared_ptr<AccessoHttpFonti> http, IndirizziFonte indirizzi)
    : http_(std::move(http))
    , indirizzi_(std::move(indirizzi)) {}

std::vector<RigaFixture> FonteFotmob::fixture_del_giorno(const RichiestaFonte& richiesta) {
    return fetch_fixtures_fotmob(richiesta.giorno);
}

std::vector<RigaFixture> FonteFotmob::fetch_fixtures_fotmob(const QDateTime& giorno) {
    if (indirizzi_.base.empty()) {
        return {};
    }
    const std::string url =
        indirizzi_.base + "/api/data/matches?date=" + data_compatta(data_calendario(giorno));
    const IntestazioniHttp intestazioni{{"User-Agent", AGENTE_SEMPLICE},
                                        {"Accept", "application/json"},
                                        {"Referer", indirizzi_.referer}};
    const auto risposta = http_->http_get_json_semplice(url, intestazioni, "FotMob");
    if (!risposta) {
        return {};
    }
    return parse_fotmob(*risposta);
}

std::vector<RigaFixture> parse_fotmob(const nlohmann::ordered_json& risposta) {
    std::vector<RigaFixture> righe;
    const auto& leghe = campo_json(risposta, "leagues");
    if (!leghe.is_array()) {
        return righe;
    }
    for (const auto& lega : leghe) {
        const auto& partite = campo_json(lega, "matches");
        if (!partite.is_array()) {
            continue;
        }
        for (const auto& p : partite) {
            if (auto r = riga(p)) {
                righe.push_back(std::move(*r));
            }
        }
    }
    return righe;
}

} // namespace quillmere::settlement
