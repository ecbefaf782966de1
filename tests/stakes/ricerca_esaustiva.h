#pragma once

// The plain search over every candidate split, built step by step as the calculator's rules
// state it, with nothing left out: the reference the fast search is checked and timed against.

#include "stakes/gamba_fissa.h"
#include "stakes/stake_calc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace quillmere::stakes::esaustiva {

// Returns the multiples of the step within centro ± finestra, ascending and never below one step.
// With centre 10, window 3 and step 5 the range is 7 to 13, so the only value is 10.
inline std::vector<double> valori_finestra(double centro, double finestra, double precisione) {
    const double step = precisione > 0.0 ? precisione : 1.0;
    const double basso = std::max(step, centro - finestra);
    const double alto = centro + finestra;
    // The 1e-9 keeps a bound that is a multiple of the step from being lost to floating-point
    // rounding.
    const auto primo = static_cast<std::int64_t>(std::ceil((basso - 1e-9) / step));
    const auto ultimo = static_cast<std::int64_t>(std::floor((alto + 1e-9) / step));
    std::vector<double> valori;
    for (std::int64_t k = primo; k <= ultimo; ++k) {
        // Multiplying the count, rather than adding the step repeatedly, keeps rounding errors
        // from building up.
        valori.push_back(static_cast<double>(k) * step);
    }
    // A narrow window can miss every multiple: centre 12, window 1 and step 5 give k from 3 to 2.
    // The nearest multiple, 10, is used instead, so the result is never empty.
    if (valori.empty()) {
        valori.push_back(std::max(step, std::nearbyint(centro / step) * step));
    }
    return valori;
}

// Candidate splits one at a time, in the defined order.
class Candidati final {
public:
    Candidati(std::size_t n_gambe, const std::vector<double>& centri,
              const std::vector<double>& totali, double step, double finestra)
        : n_(n_gambe)
        , totali_(totali)
        , step_(step) {
        // With three or more legs each stake varies around its own centre. With two legs the
        // centres are not used, because every division of each total is tried.
        if (n_ >= 3) {
            double prodotto = 1.0;
            for (double c : centri) {
                finestre_.push_back(valori_finestra(c, finestra, step));
                prodotto *= static_cast<double>(finestre_.back().size());
                // The product is kept as a double and tested after each leg, so it cannot wrap.
                // Past the limit no candidate is produced at all, and cerca returns its base.
                if (prodotto > static_cast<double>(MAX_COMBINAZIONI_CANDIDATE)) {
                    finito_ = true;
                    return;
                }
            }
            for (double t : totali_) {
                // Totals are stored as step counts so that sums compare as integers. They keep the
                // ascending order of totali, which the binary search relies on.
                passi_ammessi_.push_back(static_cast<std::int64_t>(std::nearbyint(t / step_)));
            }
            indici_.assign(n_, 0);
        } else if (n_ != 2) {
            finito_ = true;
        }
    }

    bool prossimo(std::vector<double>& out) {
        if (finito_) {
            return false;
        }
        return n_ == 2 ? prossimo_due(out) : prossimo_molti(out);
    }

private:
    bool prossimo_due(std::vector<double>& out) {
        while (true) {
            // Both counters start at 0, so the first call loads a total. A total of 3 steps yields
            // 1+2 and 2+1, then the next total is loaded.
            if (u1_ >= u_) {
                if (t_ >= totali_.size()) {
                    finito_ = true;
                    return false;
                }
                u_ = static_cast<std::int64_t>(std::nearbyint(totali_[t_++] / step_));
                u1_ = 1;
                // Two legs need a step each. Resetting u_ to 0 while u1_ is 1 makes the loop load
                // another total.
                if (u_ < 2) {
                    u_ = 0;
                    continue;
                }
            }
            out.resize(2);
            out[0] = static_cast<double>(u1_) * step_;
            out[1] = static_cast<double>(u_ - u1_) * step_;
            ++u1_;
            return true;
        }
    }

    bool prossimo_molti(std::vector<double>& out) {
        while (!finito_) {
            out.resize(n_);
            double somma = 0.0;
            for (std::size_t i = 0; i < n_; ++i) {
                out[i] = finestre_[i][indici_[i]];
                somma += out[i];
            }
            // Advancing before the test lets the next call start at a new combination. If this was
            // the last one, finito_ is already set, but a matching split is still returned.
            avanza();
            if (std::binary_search(passi_ammessi_.begin(), passi_ammessi_.end(),
                                   static_cast<std::int64_t>(std::nearbyint(somma / step_)))) {
                return true;
            }
        }
        return false;
    }

    // Counts like an odometer with the last leg turning fastest, and ends once every index has
    // wrapped. This order matters, because cerca keeps the earlier of two equal candidates.
    void avanza() {
        for (std::size_t i = n_; i-- > 0;) {
            if (++indici_[i] < finestre_[i].size()) {
                return;
            }
            indici_[i] = 0;
        }
        finito_ = true;
    }

    std::size_t n_;
    std::vector<double> totali_;
    double step_;
    bool finito_ = false;
    std::size_t t_ = 0;
    // Current total and first leg's share, both counted in steps.
    std::int64_t u_ = 0;
    std::int64_t u1_ = 0;
    std::vector<std::vector<double>> finestre_;
    std::vector<std::size_t> indici_;
    std::vector<std::int64_t> passi_ammessi_; // ascending
};

struct Esito {
    RisultatoStake risultato;
    std::optional<std::vector<double>> migliore; // the best candidate, taken or not
};

// Without legs, without a positive quote on each leg, or without a usable total or candidate, the
// base comes back and migliore is absent.
inline Esito cerca(QuoteGambe quote, double budget, double precisione, double finestra) {
    RisultatoStake base = ricalcola_per_budget(quote, budget, precisione);
    base.gia_ottimale = true;
    base.migliorato = false;
    const std::size_t n = quote.size();
    if (n == 0) {
        return {base, std::nullopt};
    }
    std::vector<double> quote_n;
    std::vector<double> centri;
    for (std::size_t i = 0; i < n; ++i) {
        quote_n.push_back(quote[i].value_or(0.0));
        centri.push_back(base.gambe[i].stake);
    }
    if (std::any_of(quote_n.begin(), quote_n.end(), [](double o) { return o <= 0.0; })) {
        return {base, std::nullopt};
    }
    const double step = precisione > 0.0 ? precisione : 1.0;
    double target = _arrotonda(budget, step);
    if (target < step) {
        target = step;
    }
    std::vector<double> totali;
    for (double t : valori_finestra(target, finestra, step)) {
        // Each leg takes at least one step, so three legs with step 5 need a total of 15 or more.
        if (t >= static_cast<double>(n) * step - 1e-9) {
            totali.push_back(t);
        }
    }
    if (totali.empty()) {
        return {base, std::nullopt};
    }

    Candidati candidati(n, centri, totali, step, finestra);
    std::vector<double> stakes;
    std::vector<double> migliori;
    double roi_m = 0.0, r_m = 0.0, d_m = 0.0;
    bool presente = false;
    while (candidati.prossimo(stakes)) {
        if (stakes.size() != n) {
            continue;
        }
        double totale = 0.0;
        for (double s : stakes) {
            totale += s;
        }
        if (totale <= 0.0) {
            continue;
        }
        // The smallest payout over the legs is what is returned whichever leg wins. Stakes 10 and
        // 10 at quotes 2.1 and 2.0 pay at least 20 on 20, a return of 0%.
        double r = stakes[0] * quote_n[0];
        for (std::size_t i = 1; i < n; ++i) {
            r = std::min(r, stakes[i] * quote_n[i]);
        }
        const double roi = (r / totale - 1.0) * 100.0;
        const double d = std::fabs(totale - target);
        // Ranks by return, then by guaranteed payout, then by closeness to the target, each within
        // 1e-9. On a full tie the earlier candidate stays.
        bool meglio = !presente;
        if (presente) {
            if (roi > roi_m + 1e-9) {
                meglio = true;
            } else if (roi >= roi_m - 1e-9) {
                if (r > r_m + 1e-9) {
                    meglio = true;
                } else if (r >= r_m - 1e-9) {
                    meglio = d < d_m - 1e-9;
                }
            }
        }
        if (meglio) {
            presente = true;
            roi_m = roi;
            r_m = r;
            d_m = d;
            migliori = stakes;
        }
    }
    if (!presente) {
        return {base, std::nullopt};
    }
    RisultatoStake ottimo = _risultato_da_stakes(quote, migliori);
    bool diverso = false;
    for (std::size_t i = 0; i < n; ++i) {
        diverso = diverso || std::fabs(ottimo.gambe[i].stake - base.gambe[i].stake) >= 1e-9;
    }
    // The base is replaced only for a real gain with at least one changed stake. Otherwise it is
    // returned together with the best candidate, so a caller can still compare that one.
    if (ottimo.profitto_reale_pct > base.profitto_reale_pct + 1e-9 && diverso) {
        ottimo.migliorato = true;
        return {ottimo, migliori};
    }
    return {base, migliori};
}

inline RisultatoStake ottimizza_stakes_roi(QuoteGambe quote, double budget,
                                           double precisione = PRECISIONE_STAKE_EURO_DEFAULT,
                                           double finestra = FINESTRA_OTTIMIZZAZIONE_EURO) {
    return cerca(quote, budget, precisione, finestra).risultato;
}

// The same search with one leg's stake fixed: the free legs' whole Cartesian product of windows,
// every combination built and its total checked, nothing left out.
inline RisultatoStake cerca_con_gamba_fissa(QuoteGambe quote, std::size_t indice,
                                            double stake_fisso, double precisione,
                                            double finestra) {
    RisultatoStake base = ricalcola_con_gamba_fissa(quote, indice, stake_fisso, precisione);
    base.gia_ottimale = true;
    base.migliorato = false;
    const std::size_t n = quote.size();
    if (n < 2 || indice >= n || !(base.budget_reale > 0.0)) {
        return base;
    }
    for (const auto& q : quote) {
        if (!(q.value_or(0.0) > 0.0)) {
            return base;
        }
    }
    const double step = precisione > 0.0 ? precisione : 1.0;
    std::vector<std::vector<double>> finestre(n);
    double totale_libere = 0.0;
    double prodotto = 1.0;
    for (std::size_t j = 0; j < n; ++j) {
        if (j == indice) {
            finestre[j] = {base.gambe[j].stake};
            continue;
        }
        finestre[j] = valori_finestra(base.gambe[j].stake, finestra, step);
        prodotto *= static_cast<double>(finestre[j].size());
        totale_libere += base.gambe[j].stake;
    }
    if (prodotto > static_cast<double>(MAX_COMBINAZIONI_CANDIDATE)) {
        return base;
    }
    std::vector<std::int64_t> ammessi;
    for (double t : valori_finestra(totale_libere, finestra, step)) {
        ammessi.push_back(static_cast<std::int64_t>(std::nearbyint(t / step)));
    }
    std::vector<std::vector<double>> tutte = {{}};
    for (std::size_t j = 0; j < n; ++j) {
        std::vector<std::vector<double>> estese;
        for (const auto& parziale : tutte) {
            for (double v : finestre[j]) {
                estese.push_back(parziale);
                estese.back().push_back(v);
            }
        }
        tutte = std::move(estese);
    }
    bool presente = false;
    double roi_m = 0.0, r_m = 0.0, d_m = 0.0;
    std::vector<double> migliori;
    for (const auto& stakes : tutte) {
        double libere = 0.0;
        double totale = 0.0;
        double r = stakes[0] * *quote[0];
        for (std::size_t j = 0; j < n; ++j) {
            totale += stakes[j];
            if (j != indice) {
                libere += stakes[j];
            }
            r = std::min(r, stakes[j] * *quote[j]);
        }
        const auto passi = static_cast<std::int64_t>(std::nearbyint(libere / step));
        if (std::find(ammessi.begin(), ammessi.end(), passi) == ammessi.end()) {
            continue;
        }
        const double roi = (r / totale - 1.0) * 100.0;
        const double d = std::fabs(totale - base.budget_reale);
        bool meglio = !presente;
        if (presente) {
            if (roi > roi_m + 1e-9) {
                meglio = true;
            } else if (roi >= roi_m - 1e-9) {
                if (r > r_m + 1e-9) {
                    meglio = true;
                } else if (r >= r_m - 1e-9) {
                    meglio = d < d_m - 1e-9;
                }
            }
        }
        if (meglio) {
            presente = true;
            roi_m = roi;
            r_m = r;
            d_m = d;
            migliori = stakes;
        }
    }
    if (!presente) {
        return base;
    }
    RisultatoStake ottimo = _risultato_da_stakes(quote, migliori);
    bool diverso = false;
    for (std::size_t i = 0; i < n; ++i) {
        diverso = diverso || std::fabs(ottimo.gambe[i].stake - base.gambe[i].stake) >= 1e-9;
    }
    if (ottimo.profitto_reale_pct > base.profitto_reale_pct + 1e-9 && diverso) {
        ottimo.migliorato = true;
        return ottimo;
    }
    return base;
}

} // namespace quillmere::stakes::esaustiva
