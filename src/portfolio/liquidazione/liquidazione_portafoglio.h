#pragma once

#include "portfolio/archivio.h"
#include "settlement/abbina_fixture.h"
#include "settlement/fonti_risultati.h"

#include <atomic>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::settlement {

// What one settlement run is given, read from the settings when it starts.
struct ParametriLiquidazione {
    std::string api_key;
    std::string provider = "auto";
    double soglia = SOGLIA_MATCH_DEFAULT;
};

// What the run did with one candidate session.
struct EsitoCandidato {
    std::string sessione;
    std::string esito; // "liquidata", "non_decisa" or "non_trovata"
    std::string fonte;
    std::optional<long long> home_goals;
    std::optional<long long> away_goals;

    nlohmann::ordered_json in_json() const;
};

struct EsitoLiquidazionePortafoglio {
    int liquidate = 0;
    std::vector<EsitoCandidato> candidati;
};

// One automatic settlement run over the portfolio of `archivio`: the due sessions
// are looked up in the cascade one after the other, then every decided one that is still
// open is settled in one locked update saved with the hook (nothing saved when none).
// Changes made meanwhile by anyone else are kept. `interrompi`, when set during the
// lookups, ends the run without saving anything. Errors (of the store) propagate.
EsitoLiquidazionePortafoglio
esegui_liquidazione_portafoglio(portfolio::Archivio& archivio,
                                const ParametriLiquidazione& parametri, FontiRisultati& fonti,
                                const std::atomic<bool>* interrompi = nullptr);

} // namespace quillmere::settlement
