#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <vector>

// Stakes, guaranteed return and profit of a surebet for a budget and a stake precision, and the
// search for a better return near the budget. Pure computation, no state: safe on any thread.
namespace quillmere::stakes {

inline constexpr double PRECISIONE_STAKE_EURO_DEFAULT = 1.0;
// Half-width of the window of totals searched around the budget.
inline constexpr double FINESTRA_OTTIMIZZAZIONE_EURO = 5.0;
// Above this many combinations of leg windows (three legs or more) the split is not searched.
inline constexpr std::size_t MAX_COMBINAZIONI_CANDIDATE = 50000;
// Every comparison of amounts and percentages allows this much.
inline constexpr double TOLLERANZA = 1e-9;

// Odds of each leg in order; no value stands for odds that are missing or null (as 0).
using QuoteGambe = std::span<const std::optional<double>>;

struct StakeGamba {
    double stake = 0.0;
    double ritorno = 0.0; // stake x odds
};

struct RisultatoStake {
    std::vector<StakeGamba> gambe;   // one per input leg, in input order
    double budget_reale = 0.0;       // sum of the stakes
    double ritorno_garantito = 0.0;  // smallest return over the legs
    double profitto_reale = 0.0;     // ritorno_garantito - budget_reale
    double profitto_reale_pct = 0.0; // ROI of the split, 0 when budget_reale is 0
    bool gia_ottimale = false;       // optimiser only: nothing better than the proportional split
    bool migliorato = false;         // optimiser only: the optimised split was taken
};

// The proportional split of `budget`, each stake rounded to a multiple of `precisione`
// (0 or less: no rounding) and never below the minimum stake.
RisultatoStake ricalcola_per_budget(QuoteGambe quote, double budget,
                                    double precisione = PRECISIONE_STAKE_EURO_DEFAULT);

// The split with the best guaranteed ROI among stakes that are multiples of the precision and
// whose total lies within `finestra` euro of the budget; the proportional split when nothing
// beats it.
RisultatoStake ottimizza_stakes_roi(QuoteGambe quote, double budget,
                                    double precisione = PRECISIONE_STAKE_EURO_DEFAULT,
                                    double finestra = FINESTRA_OTTIMIZZAZIONE_EURO);

// Decimals with which amounts are shown for a stake precision (1 -> 0, 0.5 -> 1, 0.25 -> 2).
int decimali_per_precisione(double precisione);

// Legs as the surebet message has them: the odds of each leg (`quota`; anything but a number
// counts as missing) and result records with copies of the legs carrying `stake` and `ritorno`.
std::vector<std::optional<double>> quote_delle_gambe(const nlohmann::ordered_json& gambe);
nlohmann::ordered_json
ricalcola_per_budget_gambe(const nlohmann::ordered_json& gambe, double budget,
                           double precisione = PRECISIONE_STAKE_EURO_DEFAULT);
nlohmann::ordered_json ottimizza_stakes_roi_gambe(const nlohmann::ordered_json& gambe,
                                                  double budget,
                                                  double precisione = PRECISIONE_STAKE_EURO_DEFAULT,
                                                  double finestra = FINESTRA_OTTIMIZZAZIONE_EURO);
// The result record: `gambe`, `budget_reale`, `ritorno_garantito`, `profitto_reale`,
// `profitto_reale_pct` and, with `con_esito_ricerca`, `gia_ottimale` and `migliorato`.
nlohmann::ordered_json risultato_json(const nlohmann::ordered_json& gambe,
                                      const RisultatoStake& risultato, bool con_esito_ricerca);

// Building blocks, exposed for the tests.

// `valore` rounded to a multiple of `precisione`, ties to the even multiple; unchanged when the
// precision is 0 or less.
double _arrotonda(double valore, double precisione);

// The result record for given stakes (legs beyond the shorter list are dropped).
RisultatoStake _risultato_da_stakes(QuoteGambe quote, std::span<const double> stakes);

// Multiples of the step (the precision, 1 when 0 or less) within `finestra` of `centro`, never
// below one step, ascending.
std::vector<double> _valori_finestra(double centro, double finestra, double precisione);

// The same window as a range of step counts: the values are primo*step ... ultimo*step.
struct IntervalloPassi {
    std::int64_t primo = 0;
    std::int64_t ultimo = -1;
    bool valido = false; // false when the counts do not fit (absurd magnitudes)
};
IntervalloPassi passi_finestra(double centro, double finestra, double step);

} // namespace quillmere::stakes
