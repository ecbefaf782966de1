#include "stakes/ricerca_stakes.h"

#include "stakes/ricerca_comune.h"
#include "stakes/ricerca_molte_gambe.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

// The scan keeps a candidate only when it beats the kept one (see `batte`), a relation that is
// not transitive: nothing is reordered, candidates are visited in scan order and only those that
// provably cannot change what the scan keeps are left out.

namespace quillmere::stakes {

namespace {

using ricerca::batte;
using ricerca::rumore_roi;
using ricerca::Valori;
using ricerca::valuta;

// Two legs: within one total the minimum return rises with the first stake up to the crossing
// of the two returns and falls after it, so only the split or two at the crossing can matter.
bool due_gambe(double o1, double o2, double target, IntervalloPassi totali, double s,
               std::span<double> out, bool scorciatoie) {
    const double rumore = rumore_roi(std::array<double, 2>{o1, o2});
    // Lower bound of the ROI change from one split to the next on either side of the crossing.
    double delta = 0.0;
    if (scorciatoie && static_cast<double>(totali.ultimo) <= 1e9) {
        const double t_max = static_cast<double>(totali.ultimo) * s * (1.0 + 1e-12);
        delta = 100.0 * std::min(o1, o2) * s * (1.0 - 1e-6) / t_max - rumore;
        delta = std::max(delta, 0.0);
    }
    const bool solo_cima = delta > 2.0 * TOLLERANZA + rumore;

    bool presente = false;
    Valori migliore{};
    std::int64_t migliore_u = 0;
    std::int64_t migliore_tot = 0;
    std::int64_t tot = 0;
    auto valuta_u = [&](std::int64_t u) {
        const double s1 = static_cast<double>(u) * s;
        const double s2 = static_cast<double>(tot - u) * s;
        return valuta(s1 + s2, std::min(s1 * o1, s2 * o2), target);
    };
    auto considera = [&](const Valori& v, std::int64_t u) {
        if (!presente || batte(v, migliore)) {
            presente = true;
            migliore = v;
            migliore_u = u;
            migliore_tot = tot;
        }
    };
    auto incrocio = [&](std::int64_t u) {
        return static_cast<double>(u) * s * o1 >= static_cast<double>(tot - u) * s * o2;
    };

    const double quota_incrocio = o2 / (o1 + o2);
    // A total of k steps counts as k steps: k * s / s is within k * 2^-52 of k, and k stays
    // below 2^50.
    for (std::int64_t k = std::max<std::int64_t>(totali.primo, 2); k <= totali.ultimo; ++k) {
        tot = k;
        // First split whose first return reaches the second: tot * o2 / (o1 + o2) steps, give
        // or take the rounding of the products.
        auto uc = static_cast<std::int64_t>(static_cast<double>(tot) * quota_incrocio);
        uc = std::clamp<std::int64_t>(uc, 1, tot);
        while (uc > 1 && incrocio(uc - 1)) {
            --uc;
        }
        while (uc <= tot - 1 && !incrocio(uc)) {
            ++uc;
        }
        // Rising side 1 .. uc-1: from the last split whose ROI is clearly above all before it.
        const std::int64_t cima = uc - 1;
        if (cima >= 1) {
            std::int64_t da = cima;
            if (!solo_cima) {
                Valori cur = valuta_u(cima);
                while (da > 1) {
                    const Valori prima = valuta_u(da - 1);
                    if (prima.roi + rumore < cur.roi - 2.0 * TOLLERANZA) {
                        break;
                    }
                    --da;
                    cur = prima;
                }
            }
            for (std::int64_t u = da; u <= cima; ++u) {
                considera(valuta_u(u), u);
            }
        }
        // Falling side uc .. tot-1: stop once the rest cannot reach the kept ROI.
        for (std::int64_t u = uc; u <= tot - 1; ++u) {
            const Valori v = valuta_u(u);
            considera(v, u);
            if (v.roi - delta + rumore < migliore.roi - TOLLERANZA) {
                break;
            }
        }
    }
    if (!presente) {
        return false;
    }
    out[0] = static_cast<double>(migliore_u) * s;
    out[1] = static_cast<double>(migliore_tot - migliore_u) * s;
    return true;
}

} // namespace

bool cerca_ripartizione(std::span<const double> quote, std::span<const double> centri,
                        double target, IntervalloPassi totali, double finestra, double step,
                        std::span<double> stakes_migliori, bool scorciatoie) {
    if (quote.size() == 2) {
        return due_gambe(quote[0], quote[1], target, totali, step, stakes_migliori, scorciatoie);
    }
    if (quote.size() < 3) {
        return false;
    }
    ricerca::RicercaMolteGambe molte(quote, target, step);
    if (!molte.prepara(centri, finestra, totali)) {
        return false;
    }
    return molte.cerca(stakes_migliori, scorciatoie);
}

} // namespace quillmere::stakes
