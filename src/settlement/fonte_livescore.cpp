#include "settlement/fonte_livescore.h"

#include "base/log.h"
#include "base/testo.h"
#include "settlement/aiuti_fonti.h"

#include <array>

namespace quillmere::settlement {

namespace {

// Compared exactly, including case, after the status has been trimmed; "ft" would not match.
constexpr std::array<std::string_view, 5> STATI_FINITI = {"FT", "AET", "AP", "Pen", "After Pen."};

// An event without a readable status counts as unfinished.
bool finito(const nlohmann::ordered_json& evento) {
    const auto eps = testo_json(evento, "Eps");
    if (!eps) {
        return false;
    }
    const std::string_view s = rifila(*eps);
    return std::find(STATI_FINITI.begin(), STATI_FINITI.end(), s) != STATI_FINITI.end();
}

// The team is a list in the answer and its first entry supplies the name; an empty list must be
// refused before front(), which would be undefined on it.
std::optional<std::string> nome_squadra(const nlohmann::ordered_json& evento, const char* chiave) {
    const auto& lista = campo_json(evento, chiave);
    if (!lista.is_array() || lista.empty()) {
        return std::nullopt;
    }
    return testo_json(lista.front(), "Nm");
}

// The time may arrive as a number or as text. The number is written out as digits so that both go
// through the same conversion, and another type leaves the kickoff empty.
std::optional<std::string> kickoff(const nlohmann::ordered_json& esd) {
    if (esd.is_number_integer()) {
        return kickoff_da_utc_compatto(std::to_string(esd.get<long long>()));
    }
    if (esd.is_string()) {
        return kickoff_da_utc_compatto(esd.get_ref<const std::string&>());
    }
    return std::nullopt;
}

} // namespace

FonteLivescore::FonteLivescore(std::shared_ptr<AccessoHttpFonti> http, IndirizziFonte indirizzi)
    : http_(std::move(http))
    , indirizzi_(std::move(indirizzi)) {}

std::vector<RigaFixture> FonteLivescore::fixture_del_giorno(const RichiestaFonte& richiesta) {
    return fetch_fixtures_livescore(richiesta.giorno, richiesta.sport_ids);
}

std::vector<RigaFixture>
FonteLivescore::fetch_fixtures_livescore(const QDateTime& giorno,
                                         const std::vector<int>& sport_ids) {
    if (indirizzi_.base.empty()) {
        return {};
    }
    const std::string data = data_compatta(data_calendario(giorno));
    const IntestazioniHttp intestazioni{{"User-Agent", AGENTE_SEMPLICE},
                                        {"Accept", "application/json"},
                                        {"Referer", indirizzi_.referer}};
    std::vector<RigaFixture> righe;
    for (const auto& slug : slug_livescore(sport_ids)) {
        const std::string url =
            indirizzi_.base + "/v1/api/app/date/" + slug + "/" + data + "/1?locale=en_GB&MD=1";
        const auto risposta = http_->http_get_json_semplice(url, intestazioni, "Livescore " + slug);
        if (!risposta) {
            continue;
        }
        auto del_slug = parse_livescore(*risposta, sport_da_slug_livescore(slug));
        std::move(del_slug.begin(), del_slug.end(), std::back_inserter(righe));
    }
    return righe;
}

std::vector<RigaFixture> parse_livescore(const nlohmann::ordered_json& risposta, int sport_id) {
    std::vector<RigaFixture> righe;
    const auto& stages = campo_json(risposta, "Stages");
    if (!stages.is_array()) {
        return righe;
    }
    for (const auto& stage : stages) {
        const auto& eventi = campo_json(stage, "Events");
        if (!eventi.is_array()) {
            continue;
        }
        for (const auto& evento : eventi) {
            if (!finito(evento)) {
                continue;
            }
            auto r = riga_con_risultato(nome_squadra(evento, "T1"), nome_squadra(evento, "T2"),
                                        intero_json(campo_json(evento, "Tr1")),
                                        intero_json(campo_json(evento, "Tr2")));
            if (!r) {
                continue;
            }
            r->kickoff = kickoff(campo_json(evento, "Esd"));
            r->fixture_id = campo_json(evento, "Eid");
            r->sport_id = sport_id;
            r->fonte = "livescore";
            righe.push_back(std::move(*r));
        }
    }
    return righe;
}

} // namespace quillmere::settlement
