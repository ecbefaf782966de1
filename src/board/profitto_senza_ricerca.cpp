#include "board/profitto_senza_ricerca.h"

#include "board/filtri.h"

#include <cmath>

namespace quillmere::board {

namespace {

// Far above the rounding of a profit worked out in doubles, far below a cent in a percentage.
constexpr double MARGINE_ARROTONDAMENTO_PCT = 1e-6;

} // namespace

std::optional<bool> profitto_noto_senza_ricerca(const stakes::RisultatoStake& divisione_semplice,
                                                stakes::QuoteGambe quote, double soglia) {
    if (passa_soglia_profitto(divisione_semplice.profitto_reale_pct, soglia)) {
        return true;
    }
    // Whatever the stakes s, the least return min(s * q) is at most sum(s) / sum(1 / q).
    double inverse = 0.0;
    for (const auto& q : quote) {
        if (!q || !std::isfinite(*q) || !(*q > 0.0)) {
            return std::nullopt;
        }
        inverse += 1.0 / *q;
    }
    if (!(inverse > 0.0)) {
        return std::nullopt;
    }
    const double margine_pct = (1.0 / inverse - 1.0) * 100.0;
    if (!passa_soglia_profitto(margine_pct + MARGINE_ARROTONDAMENTO_PCT, soglia)) {
        return false;
    }
    return std::nullopt;
}

} // namespace quillmere::board
