#pragma once

#include "base/tempo_iso.h"
#include "portfolio/documento.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::portfolio {

// The leg key that keeps the last odds the feed showed for a placed leg before its event began.
inline constexpr const char* CHIAVE_QUOTA_CHIUSURA = "quota_chiusura";

// Figures of a group of settled sessions. Amounts are summed as stored and rounded when shown.
struct VoceStatistica {
    int sessioni = 0;
    double volume = 0.0;
    double pnl = 0.0;
    // Sum and number of (odds taken / closing odds - 1) over the legs that have both.
    double somma_clv = 0.0;
    int gambe_clv = 0;
};

struct Statistiche {
    int sessioni_liquidate = 0;
    double volume = 0.0;
    double pnl = 0.0;
    // Mean of the odds taken over the placed legs with odds.
    double somma_quote = 0.0;
    int gambe_con_quota = 0;
    // Guaranteed profit of the placed stakes at their alert odds, over the sessions whose
    // placed legs all have them; the others are counted apart.
    double profitto_atteso = 0.0;
    int sessioni_con_atteso = 0;
    int sessioni_senza_atteso = 0;
    double somma_clv = 0.0;
    int gambe_clv = 0;
    // Open sessions and the stakes they hold, whatever their dates.
    int aperte = 0;
    double in_gioco = 0.0;
    std::map<std::string, VoceStatistica> per_bookmaker;
    std::map<std::string, VoceStatistica> per_sport;
    std::map<std::string, VoceStatistica> per_mercato;
    std::map<std::string, VoceStatistica> per_mese;
};

// The statistics of the sessions settled between the bounds (inclusive, either may be absent),
// by settlement day as the register's P&L badge counts them.
Statistiche statistiche_periodo(const Documento& documento, std::optional<base::Istante> inizio,
                                std::optional<base::Istante> fine);

// What a placed leg of a settled session gave, by the settlement's own rule: a refund 0, a win
// with a bookmaker and real odds its return less the stake, anything else the stake lost.
double pnl_gamba(const Documento& gamba);

// P&L / turnover x 100; nothing without turnover.
std::optional<double> yield_pct(double pnl, double volume);
// Mean closing-line value in percent; nothing without a leg that has closing odds.
std::optional<double> clv_pct(double somma, int gambe);

// The sport of a session without its competition: the text before the first " - ".
std::string sport_senza_competizione(std::string_view sport);

// The figures as JSON, amounts to the cent: `sessioni_liquidate`, `volume`, `pnl`,
// `yield_pct`, `quota_media`, `profitto_atteso`, `sessioni_senza_atteso`, `clv_pct`, `aperte`,
// `in_gioco`, `per_bookmaker` (each also with `disponibile` and `clv_pct`), `per_sport`,
// `per_mercato`, `per_mese`.
Documento json_statistiche(const Statistiche& s, const Documento& documento);

} // namespace quillmere::portfolio
