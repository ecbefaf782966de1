/*
 * Reads the length of the warning window from the settings and tests whether a start time falls
 * inside it.
 */
#include "board/inizio_vicino.h"

#include <cmath>

namespace quillmere::board {

int minuti_inizio_vicino(const json& config) {
    const double minuti = numero_campo(config, "inizio_vicino_minuti").value_or(60.0);
    // The range is checked before the cast: 0.5, 1441 or NaN give 60, while 90.7 is cut to 90.
    return std::isfinite(minuti) && minuti >= 1 && minuti <= 24 * 60 ? static_cast<int>(minuti)
                                                                     : 60;
}

bool inizia_entro(std::optional<double> inizio_epoca, double adesso, const json& config) {
    if (!inizio_epoca) {
        return false;
    }
    const double mancano = *inizio_epoca - adesso;
    return mancano >= 0.0 && mancano <= minuti_inizio_vicino(config) * 60.0;
}

} // namespace quillmere::board
