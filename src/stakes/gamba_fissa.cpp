#include "stakes/gamba_fissa.h"

#include "stakes/ricerca_comune.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace quillmere::stakes {

namespace {

double quota_o_zero(const std::optional<double>& q) {
    return q && std::isfinite(*q) ? *q : 0.0;
}

// The free legs' windows in steps and the scan of their product. Only the last free leg is
// narrowed to the values that make the total admissible, which leaves the order of the scan
// and so what it keeps unchanged.
class RicercaFissa final {
public:
    RicercaFissa(std::vector<double> quote, std::vector<IntervalloPassi> finestre, double step,
                 double stake_fisso, double ritorno_fisso, std::int64_t k_basso,
                 std::int64_t k_alto, double riferimento)
        : o_(std::move(quote))
        , f_(std::move(finestre))
        , s_(step)
        , c_(stake_fisso)
        , r_fisso_(ritorno_fisso)
        , kb_(k_basso)
        , ka_(k_alto)
        , riferimento_(riferimento)
        , k_(o_.size(), 0)
        , migliori_(o_.size(), 0) {}

    bool cerca(std::vector<double>& stakes) {
        visita(0, 0, r_fisso_);
        if (!presente_) {
            return false;
        }
        stakes.resize(o_.size());
        for (std::size_t j = 0; j < o_.size(); ++j) {
            stakes[j] = static_cast<double>(migliori_[j]) * s_;
        }
        return true;
    }

private:
    void visita(std::size_t d, std::int64_t somma, double minimo) {
        const std::size_t ultimo = o_.size() - 1;
        if (d == ultimo) {
            const std::int64_t da = std::max(f_[d].primo, kb_ - somma);
            const std::int64_t a = std::min(f_[d].ultimo, ka_ - somma);
            for (std::int64_t k = da; k <= a; ++k) {
                k_[d] = k;
                const double stake = static_cast<double>(k) * s_;
                considera(std::min(minimo, stake * o_[d]));
            }
            return;
        }
        for (std::int64_t k = f_[d].primo; k <= f_[d].ultimo; ++k) {
            k_[d] = k;
            const double stake = static_cast<double>(k) * s_;
            visita(d + 1, somma + k, std::min(minimo, stake * o_[d]));
        }
    }

    void considera(double ritorno) {
        double totale = c_;
        for (std::size_t j = 0; j < o_.size(); ++j) {
            totale += static_cast<double>(k_[j]) * s_;
        }
        const ricerca::Valori v = ricerca::valuta(totale, ritorno, riferimento_);
        if (!presente_ || ricerca::batte(v, migliore_)) {
            presente_ = true;
            migliore_ = v;
            migliori_ = k_;
        }
    }

    std::vector<double> o_;
    std::vector<IntervalloPassi> f_;
    double s_;
    double c_;
    double r_fisso_;
    std::int64_t kb_;
    std::int64_t ka_;
    double riferimento_;
    std::vector<std::int64_t> k_;
    std::vector<std::int64_t> migliori_;
    bool presente_ = false;
    ricerca::Valori migliore_{};
};

} // namespace

RisultatoStake ricalcola_con_gamba_fissa(QuoteGambe quote, std::size_t indice, double stake_fisso,
                                         double precisione) {
    if (!std::isfinite(precisione)) {
        precisione = 0.0;
    }
    if (!std::isfinite(stake_fisso) || stake_fisso < 0.0) {
        stake_fisso = 0.0;
    }
    std::vector<double> stakes(quote.size(), 0.0);
    if (indice >= quote.size()) {
        return _risultato_da_stakes(quote, stakes);
    }
    const double minimo = precisione > 0.0 ? precisione : 0.01;
    const double q_fissa = quota_o_zero(quote[indice]);
    for (std::size_t j = 0; j < quote.size(); ++j) {
        if (j == indice) {
            stakes[j] = stake_fisso;
            continue;
        }
        const double o = quota_o_zero(quote[j]);
        double stake = o != 0.0 ? _arrotonda(stake_fisso * q_fissa / o, precisione) : 0.0;
        if (!(stake >= minimo)) {
            stake = minimo;
        }
        stakes[j] = stake;
    }
    return _risultato_da_stakes(quote, stakes);
}

RisultatoStake ottimizza_con_gamba_fissa(QuoteGambe quote, std::size_t indice, double stake_fisso,
                                         double precisione, double finestra) {
    RisultatoStake base = ricalcola_con_gamba_fissa(quote, indice, stake_fisso, precisione);
    base.gia_ottimale = true;
    base.migliorato = false;
    const std::size_t n = quote.size();
    if (n < 2 || indice >= n || !std::isfinite(finestra) || !(base.budget_reale > 0.0)) {
        return base;
    }
    if (!std::isfinite(precisione)) {
        precisione = 0.0;
    }
    const double step = precisione > 0.0 ? precisione : 1.0;
    const double c = base.gambe[indice].stake;
    std::vector<double> quote_libere;
    std::vector<IntervalloPassi> finestre;
    std::vector<std::size_t> indici;
    double totale_libere = 0.0;
    double combinazioni = 1.0;
    for (std::size_t j = 0; j < n; ++j) {
        const double o = quota_o_zero(quote[j]);
        if (!(o > 0.0)) {
            return base;
        }
        if (j == indice) {
            continue;
        }
        const IntervalloPassi w = passi_finestra(base.gambe[j].stake, finestra, step);
        if (!w.valido) {
            return base;
        }
        combinazioni *= static_cast<double>(w.ultimo - w.primo + 1);
        if (combinazioni > static_cast<double>(MAX_COMBINAZIONI_CANDIDATE)) {
            return base;
        }
        quote_libere.push_back(o);
        finestre.push_back(w);
        indici.push_back(j);
        totale_libere += base.gambe[j].stake;
    }
    // The free legs' total, in steps, within the window of the total they have above.
    const IntervalloPassi totali = passi_finestra(totale_libere, finestra, step);
    if (!totali.valido) {
        return base;
    }
    const double ritorno_fisso = c * quota_o_zero(quote[indice]);
    RicercaFissa ricerca(std::move(quote_libere), std::move(finestre), step, c, ritorno_fisso,
                         totali.primo, totali.ultimo, base.budget_reale);
    std::vector<double> libere;
    if (!ricerca.cerca(libere)) {
        return base;
    }
    std::vector<double> stakes(n, c);
    for (std::size_t i = 0; i < indici.size(); ++i) {
        stakes[indici[i]] = libere[i];
    }
    RisultatoStake ottimo = _risultato_da_stakes(quote, stakes);
    bool diverso = false;
    for (std::size_t j = 0; j < n; ++j) {
        diverso = diverso || std::fabs(ottimo.gambe[j].stake - base.gambe[j].stake) >= TOLLERANZA;
    }
    if (ottimo.profitto_reale_pct > base.profitto_reale_pct + TOLLERANZA && diverso) {
        ottimo.gia_ottimale = false;
        ottimo.migliorato = true;
        return ottimo;
    }
    return base;
}

} // namespace quillmere::stakes
