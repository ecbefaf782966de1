#pragma once

#include "stakes/stake_calc.h"

#include <cstddef>

// Stakes when one leg's stake is fixed: the bookmaker accepted less than proposed, or the
// account has a maximum stake. Pure computation, like the rest of the calculator.
namespace quillmere::stakes {

// Leg `indice` at `stake_fisso` (never rounded: it is what the book took); every other leg j
// at stake_fisso x q_fisso / q_j rounded to the precision and never below the minimum stake.
// Odds that are 0 or missing give that leg the minimum stake, as in the plain split.
RisultatoStake ricalcola_con_gamba_fissa(QuoteGambe quote, std::size_t indice, double stake_fisso,
                                         double precisione = PRECISIONE_STAKE_EURO_DEFAULT);

// The split above improved by the search over the other legs only: each takes a multiple of
// the precision within `finestra` euro of its own stake above (at least one step), their total
// within `finestra` of the total above, the combinations gone through first leg slowest, each
// window ascending, and kept by the rule of the plain search (higher ROI of the whole surebet,
// then higher guaranteed return, then a total nearer the split above, the earlier on a tie).
// Above MAX_COMBINAZIONI_CANDIDATE combinations nothing is searched. The fixed leg never moves.
RisultatoStake ottimizza_con_gamba_fissa(QuoteGambe quote, std::size_t indice, double stake_fisso,
                                         double precisione = PRECISIONE_STAKE_EURO_DEFAULT,
                                         double finestra = FINESTRA_OTTIMIZZAZIONE_EURO);

} // namespace quillmere::stakes
