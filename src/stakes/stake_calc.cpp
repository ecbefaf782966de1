#include "stakes/stake_calc.h"

#include "stakes/ricerca_stakes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace quillmere::stakes {

namespace {

// Step counts beyond this cannot be told apart as doubles: no window is built from them.
constexpr double MAX_PASSI = 1125899906842624.0; // 2^50

// Missing, NaN and infinite odds become 0, the value the callers test for before they divide.
double quota_numerica(const std::optional<double>& quota) {
    if (!quota || !std::isfinite(*quota)) {
        return 0.0;
    }
    return *quota;
}

void completa_totali(RisultatoStake& r) {
    double totale = 0.0;
    double minimo = 0.0;
    // The first return seeds the minimum; starting from 0 alone would pin the guaranteed return at
    // 0 for positive returns.
    bool primo = true;
    for (const auto& g : r.gambe) {
        totale += g.stake;
        if (primo || g.ritorno < minimo) {
            minimo = g.ritorno;
        }
        primo = false;
    }
    r.budget_reale = totale;
    r.ritorno_garantito = minimo;
    r.profitto_reale = minimo - totale;
    r.profitto_reale_pct = totale == 0.0 ? 0.0 : r.profitto_reale / totale * 100.0;
}

} // namespace

double _arrotonda(double valore, double precisione) {
    // Written as a negation so that a NaN precision also returns the amount unchanged.
    if (!(precisione > 0.0)) {
        return valore;
    }
    // In the default rounding mode 2.5 at precision 1 gives 2, while 37.5 at precision 5 is 7.5
    // steps and gives 40.
    return std::nearbyint(valore / precisione) * precisione;
}

IntervalloPassi passi_finestra(double centro, double finestra, double step) {
    IntervalloPassi out;
    const double basso = std::max(step, centro - finestra);
    const double alto = centro + finestra;
    const double primo = std::ceil((basso - TOLLERANZA) / step);
    const double ultimo = std::floor((alto + TOLLERANZA) / step);
    auto contabile = [](double k) {
        return std::isfinite(k) && std::fabs(k) <= MAX_PASSI;
    };
    if (!contabile(primo) || !contabile(ultimo)) {
        return out;
    }
    if (primo <= ultimo) {
        out.primo = static_cast<std::int64_t>(primo);
        out.ultimo = static_cast<std::int64_t>(ultimo);
    } else {
        // Empty range: the single multiple nearest the centre, at least one step.
        const double k = std::nearbyint(centro / step);
        if (!contabile(k)) {
            return out;
        }
        out.primo = out.ultimo = std::max<std::int64_t>(1, static_cast<std::int64_t>(k));
    }
    out.valido = true;
    return out;
}

std::vector<double> _valori_finestra(double centro, double finestra, double precisione) {
    const double step = precisione > 0.0 ? precisione : 1.0;
    const IntervalloPassi passi = passi_finestra(centro, finestra, step);
    std::vector<double> valori;
    if (!passi.valido) {
        return valori;
    }
    valori.reserve(static_cast<std::size_t>(passi.ultimo - passi.primo + 1));
    for (std::int64_t k = passi.primo; k <= passi.ultimo; ++k) {
        valori.push_back(static_cast<double>(k) * step);
    }
    return valori;
}

RisultatoStake _risultato_da_stakes(QuoteGambe quote, std::span<const double> stakes) {
    RisultatoStake r;
    const std::size_t n = std::min(quote.size(), stakes.size());
    r.gambe.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        r.gambe[i].stake = stakes[i];
        r.gambe[i].ritorno = stakes[i] * quota_numerica(quote[i]);
    }
    completa_totali(r);
    if (n == 0 || !(r.budget_reale > 0.0)) {
        // Without a positive total the totals are reset to 0, but the legs keep their stakes and
        // returns.
        r.budget_reale = r.ritorno_garantito = r.profitto_reale = r.profitto_reale_pct = 0.0;
    }
    return r;
}

// With p the sum of 1/odds, a stake of budget / (p * odds) returns budget / p on whichever leg
// wins. Odds 2.1 and 2.0 with budget 100 give p = 0.976 and stakes 48.78 and 51.22, rounded to 49
// and 51; the returns are 102.9 and 102, so the guaranteed profit is 2.
RisultatoStake ricalcola_per_budget(QuoteGambe quote, double budget, double precisione) {
    // Values no message can carry (not finite) count as no budget and no rounding.
    if (!std::isfinite(budget)) {
        budget = 0.0;
    }
    if (!std::isfinite(precisione)) {
        precisione = 0.0;
    }
    RisultatoStake r;
    r.gambe.resize(quote.size());
    double p = 0.0;
    for (const auto& q : quote) {
        const double o = quota_numerica(q);
        if (o != 0.0) {
            p += 1.0 / o;
        }
    }
    // No usable odds: the legs are still there, one per input, with zero stakes.
    if (!(p > 0.0)) {
        return r;
    }
    const double minimo = precisione > 0.0 ? precisione : 0.01;
    for (std::size_t i = 0; i < quote.size(); ++i) {
        const double o = quota_numerica(quote[i]);
        double stake = o != 0.0 ? budget / (p * o) : 0.0;
        stake = _arrotonda(stake, precisione);
        // A leg without odds also ends up here and gets the minimum stake with a return of 0.
        // Raised stakes can push the real total above the budget. The negated test catches NaN
        // too.
        if (!(stake >= minimo)) {
            stake = minimo;
        }
        r.gambe[i].stake = stake;
        r.gambe[i].ritorno = stake * o;
    }
    completa_totali(r);
    return r;
}

RisultatoStake ottimizza_stakes_roi(QuoteGambe quote, double budget, double precisione,
                                    double finestra) {
    RisultatoStake base = ricalcola_per_budget(quote, budget, precisione);
    base.gia_ottimale = true;
    base.migliorato = false;
    const std::size_t n = quote.size();
    if (n == 0 || !std::isfinite(finestra) || !std::isfinite(budget)) {
        return base;
    }
    if (!std::isfinite(precisione)) {
        precisione = 0.0;
    }
    constexpr std::size_t GAMBE_IN_LINEA = 8;
    double quote_buf[GAMBE_IN_LINEA];
    double centri_buf[GAMBE_IN_LINEA];
    std::vector<double> esteso;
    double* quote_n = quote_buf;
    double* centri = centri_buf;
    if (n > GAMBE_IN_LINEA) {
        esteso.resize(2 * n);
        quote_n = esteso.data();
        centri = esteso.data() + n;
    }
    for (std::size_t i = 0; i < n; ++i) {
        quote_n[i] = quota_numerica(quote[i]);
        if (!(quote_n[i] > 0.0)) {
            return base;
        }
        centri[i] = base.gambe[i].stake;
    }
    const double step = precisione > 0.0 ? precisione : 1.0;
    double target = _arrotonda(budget, step);
    if (target < step) {
        target = step;
    }
    IntervalloPassi totali = passi_finestra(target, finestra, step);
    if (!totali.valido) {
        return base;
    }
    const double minimo_totale = static_cast<double>(n) * step - TOLLERANZA;
    while (totali.primo <= totali.ultimo &&
           static_cast<double>(totali.primo) * step < minimo_totale) {
        ++totali.primo;
    }
    if (totali.primo > totali.ultimo) {
        return base;
    }

    double stakes_buf[GAMBE_IN_LINEA];
    std::vector<double> stakes_esteso;
    std::span<double> stakes(stakes_buf, n <= GAMBE_IN_LINEA ? n : 0);
    if (n > GAMBE_IN_LINEA) {
        stakes_esteso.resize(n);
        stakes = stakes_esteso;
    }
    const bool trovato =
        cerca_ripartizione(std::span<const double>(quote_n, n), std::span<const double>(centri, n),
                           target, totali, finestra, step, stakes);
    if (!trovato) {
        return base;
    }
    RisultatoStake ottimo = _risultato_da_stakes(quote, stakes);
    bool diverso = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::fabs(ottimo.gambe[i].stake - base.gambe[i].stake) >= TOLLERANZA) {
            diverso = true;
            break;
        }
    }
    if (ottimo.profitto_reale_pct > base.profitto_reale_pct + TOLLERANZA && diverso) {
        ottimo.gia_ottimale = false;
        ottimo.migliorato = true;
        return ottimo;
    }
    return base;
}

int decimali_per_precisione(double precisione) {
    if (std::isfinite(precisione) && precisione == std::floor(precisione)) {
        return 0;
    }
    char testo[64];
    // This format drops trailing zeros, so the characters after the point are the decimals needed:
    // 0.125 gives 3. NaN and infinity print without a point and give 0.
    std::snprintf(testo, sizeof testo, "%.6g", precisione);
    const char* punto = std::strchr(testo, '.');
    if (punto == nullptr) {
        return 0;
    }
    return static_cast<int>(std::strlen(punto + 1));
}

std::vector<std::optional<double>> quote_delle_gambe(const nlohmann::ordered_json& gambe) {
    std::vector<std::optional<double>> quote;
    if (!gambe.is_array()) {
        return quote;
    }
    quote.reserve(gambe.size());
    for (const auto& g : gambe) {
        std::optional<double> q;
        if (g.is_object()) {
            const auto it = g.find("quota");
            if (it != g.end() && it->is_number()) {
                q = it->get<double>();
            }
        }
        // Pushed even when the leg is not an object or has no numeric odds, so that index i stays
        // the same leg in `risultato_json`.
        quote.push_back(q);
    }
    return quote;
}

nlohmann::ordered_json risultato_json(const nlohmann::ordered_json& gambe,
                                      const RisultatoStake& risultato, bool con_esito_ricerca) {
    nlohmann::ordered_json lista = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < risultato.gambe.size(); ++i) {
        nlohmann::ordered_json copia = nlohmann::ordered_json::object();
        if (gambe.is_array() && i < gambe.size() && gambe[i].is_object()) {
            copia = gambe[i];
        }
        // Overwrites a `stake` or `ritorno` already in the leg; its other fields pass through
        // unchanged. A leg that is not an object is replaced by one with just these two.
        copia["stake"] = risultato.gambe[i].stake;
        copia["ritorno"] = risultato.gambe[i].ritorno;
        lista.push_back(std::move(copia));
    }
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["gambe"] = std::move(lista);
    out["budget_reale"] = risultato.budget_reale;
    out["ritorno_garantito"] = risultato.ritorno_garantito;
    out["profitto_reale"] = risultato.profitto_reale;
    out["profitto_reale_pct"] = risultato.profitto_reale_pct;
    if (con_esito_ricerca) {
        out["gia_ottimale"] = risultato.gia_ottimale;
        out["migliorato"] = risultato.migliorato;
    }
    return out;
}

nlohmann::ordered_json ricalcola_per_budget_gambe(const nlohmann::ordered_json& gambe,
                                                  double budget, double precisione) {
    const auto quote = quote_delle_gambe(gambe);
    // The two search flags are left out because the proportional split does not set them.
    return risultato_json(gambe, ricalcola_per_budget(quote, budget, precisione), false);
}

nlohmann::ordered_json ottimizza_stakes_roi_gambe(const nlohmann::ordered_json& gambe,
                                                  double budget, double precisione,
                                                  double finestra) {
    const auto quote = quote_delle_gambe(gambe);
    return risultato_json(gambe, ottimizza_stakes_roi(quote, budget, precisione, finestra), true);
}

} // namespace quillmere::stakes
