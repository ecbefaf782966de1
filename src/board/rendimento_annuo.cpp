#include "board/rendimento_annuo.h"

#include <algorithm>

namespace quillmere::board {

std::optional<double> rendimento_annuo_pct(double profitto_pct, std::optional<double> inizio_epoca,
                                           double adesso) {
    if (!inizio_epoca) {
        return std::nullopt;
    }
    const double giorni = std::max(1.0, (*inizio_epoca + DURATA_EVENTO_S - adesso) / 86400.0);
    return profitto_pct * 365.0 / giorni;
}

} // namespace quillmere::board
