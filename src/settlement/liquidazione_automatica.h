#pragma once

#include "settlement/abbina_fixture.h"
#include "settlement/fonti_risultati.h"
#include "settlement/memoria_nomi.h"
#include "settlement/vornic_esiti.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::settlement {

// What a settlement attempt found for a session. Both sets empty: the matched score decides
// nothing and the session stays open.
struct RisultatoLiquidazione {
    InsiemeEtichette esiti_vincenti;
    InsiemeEtichette esiti_rimborsati;
    // home, away, home_goals, away_goals, fonte, confidenza, fixture_id, sport_id
    nlohmann::ordered_json risultato_match;
    double confidenza = 0.0;

    // The result record, sets as sorted lists.
    nlohmann::ordered_json in_json() const;
};

// Sources to ask, in order, for a provider setting ("auto" when empty or unknown); the
// API-Football sources join "auto" only when a key is set.
std::vector<std::string> catena_fonti(std::string_view provider, std::string_view api_key);

// Finds the final score of an open session in the cascade of sources and maps it to the
// session's outcome. Never changes the session; nothing when no source matches it. A run
// that settles many sessions passes one `memoria` to all of them.
std::optional<RisultatoLiquidazione>
prova_liquidazione_automatica(const nlohmann::ordered_json& sessione, std::string_view api_key,
                              FontiRisultati& fonti, std::string_view provider = "auto",
                              double soglia = SOGLIA_MATCH_DEFAULT, MemoriaNomi* memoria = nullptr);

} // namespace quillmere::settlement
