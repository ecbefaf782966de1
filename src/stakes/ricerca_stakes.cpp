#include "stakes/ricerca_stakes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

// The defined search scans every candidate split in a fixed order and keeps a candidate only
// when it beats the kept one (ROI, then minimum return, then distance from the target, each by
// more than the tolerance). Because that relation is not transitive, the search below never
// reorders anything: it visits the candidates in the same order and leaves out only those that
// provably cannot change what the scan keeps, by one of two rules:
//  - a candidate whose ROI is below the kept one's by more than the tolerance never replaces it;
//  - a run of candidates followed by one whose ROI exceeds theirs by more than twice the
//    tolerance leaves the kept split as that one alone would leave it.
// `rumore` bounds the rounding error of a computed ROI, so every bound stays on the safe side.

namespace quillmere::stakes {

namespace {

struct Valori {
    double roi;
    double ritorno;
    double distanza;
};

inline bool batte(const Valori& c, const Valori& b) {
    if (c.roi > b.roi + TOLLERANZA) {
        return true;
    }
    if (c.roi < b.roi - TOLLERANZA) {
        return false;
    }
    if (c.ritorno > b.ritorno + TOLLERANZA) {
        return true;
    }
    if (c.ritorno < b.ritorno - TOLLERANZA) {
        return false;
    }
    return c.distanza < b.distanza - TOLLERANZA;
}

inline Valori valuta(double totale, double ritorno, double target) {
    return {(ritorno / totale - 1.0) * 100.0, ritorno, std::fabs(totale - target)};
}

double rumore_roi(std::span<const double> quote) {
    const double massima = *std::max_element(quote.begin(), quote.end());
    return 1e-11 * static_cast<double>(quote.size() + 1) * (1.0 + massima);
}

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

    for (std::int64_t k = totali.primo; k <= totali.ultimo; ++k) {
        const double passi = std::nearbyint(static_cast<double>(k) * s / s);
        if (passi < 2.0) {
            continue;
        }
        tot = static_cast<std::int64_t>(passi);
        // First split whose first return reaches the second: tot * o2 / (o1 + o2) steps, give
        // or take the rounding of the products.
        auto uc = static_cast<std::int64_t>(passi * o2 / (o1 + o2));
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

// Inline storage for the usual few legs, the heap beyond.
template <class T, std::size_t N> class Buffer final {
public:
    explicit Buffer(std::size_t n)
        : dati_(n <= N ? interno_ : (esterno_.resize(n), esterno_.data())) {}
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    T& operator[](std::size_t i) { return dati_[i]; }
    const T& operator[](std::size_t i) const { return dati_[i]; }
    T* data() { return dati_; }

private:
    T interno_[N]{};
    std::vector<T> esterno_;
    T* dati_;
};

constexpr std::size_t GAMBE_IN_LINEA = 9;

// Three legs or more: the Cartesian product of the leg windows, first leg slowest, keeping
// only combinations whose total in steps is admissible. Whole branches are left out when no
// completion can be admissible or reach the kept ROI; the last leg only runs over the values
// that make the total admissible.
class RicercaMolteGambe final {
public:
    RicercaMolteGambe(std::span<const double> quote, double target, double s)
        : o_(quote)
        , n_(quote.size())
        , s_(s)
        , target_(target)
        , inv_s_(1.0 / s)
        , rumore_(rumore_roi(quote))
        , primo_(n_)
        , ultimo_(n_)
        , k_(n_)
        , k_migliore_(n_)
        , q_(n_ + 1)
        , wmin_(n_ + 1)
        , wmax_(n_ + 1)
        , mcap_(n_ + 1) {}

    bool prepara(std::span<const double> centri, double finestra, IntervalloPassi totali) {
        double prodotto = 1.0;
        for (std::size_t i = 0; i < n_; ++i) {
            const IntervalloPassi w = _passi_finestra(centri[i], finestra, s_);
            if (!w.valido) {
                return false;
            }
            primo_[i] = w.primo;
            ultimo_[i] = w.ultimo;
            prodotto *= static_cast<double>(w.ultimo - w.primo + 1);
            if (prodotto > static_cast<double>(MAX_COMBINAZIONI_CANDIDATE)) {
                return false;
            }
        }
        ka_ = totali.primo;
        kb_ = totali.ultimo;
        const double margine = 1e-9 * (1.0 + static_cast<double>(kb_) * s_);
        t_basso_ = (static_cast<double>(ka_) - 0.5) * s_ - margine;
        t_alto_ = (static_cast<double>(kb_) + 0.5) * s_ + margine;
        q_[n_] = wmin_[n_] = wmax_[n_] = 0.0;
        mcap_[n_] = std::numeric_limits<double>::infinity();
        for (std::size_t i = n_; i-- > 0;) {
            q_[i] = q_[i + 1] + 1.0 / o_[i];
            wmin_[i] = wmin_[i + 1] + static_cast<double>(primo_[i]) * s_;
            wmax_[i] = wmax_[i + 1] + static_cast<double>(ultimo_[i]) * s_;
            mcap_[i] = std::min(mcap_[i + 1], static_cast<double>(ultimo_[i]) * s_ * o_[i]);
        }
        return true;
    }

    bool cerca(std::span<double> out) {
        visita(0, 0.0, std::numeric_limits<double>::infinity());
        if (!presente_) {
            return false;
        }
        for (std::size_t i = 0; i < n_; ++i) {
            out[i] = static_cast<double>(k_migliore_[i]) * s_;
        }
        return true;
    }

private:
    void considera(const Valori& v) {
        if (!presente_ || batte(v, migliore_)) {
            presente_ = true;
            migliore_ = v;
            // Below this ratio of minimum return to total a candidate's ROI is certainly under
            // the kept one's by more than the tolerance.
            soglia_ = 1.0 + (v.roi - TOLLERANZA - 2.0 * rumore_) / 100.0;
            for (std::size_t i = 0; i < n_; ++i) {
                k_migliore_[i] = k_[i];
            }
        }
    }

    // Whether some completion of legs d.. after a prefix with total p and minimum return m
    // could still beat the kept split.
    bool promettente(std::size_t d, double p, double m) const {
        if (!presente_) {
            return true;
        }
        // ROI bound (m_eff / t_min - 1) * 100 against the kept ROI, without a division.
        // Legs d.. share at most t_alto - p, and each needs R / odds of it: R <= (t_alto - p) / q.
        const double m_eff = std::min({m, mcap_[d], (t_alto_ - p) / q_[d]});
        const double t_min = std::max({t_basso_, p + wmin_[d], p + m_eff * q_[d]});
        return !(m_eff < soglia_ * t_min);
    }

    // The total in steps exactly as counted for admissibility; the product by the inverse step
    // gives the same count unless the quotient sits next to a half.
    std::int64_t passi_totale(double p, std::int64_t k) const {
        const double totale = p + static_cast<double>(k) * s_;
        const double stima = totale * inv_s_;
        const double intero = std::nearbyint(stima);
        if (std::fabs(std::fabs(stima - intero) - 0.5) > 1e-6 && std::fabs(stima) < 1e9) {
            return static_cast<std::int64_t>(intero);
        }
        return static_cast<std::int64_t>(std::nearbyint(totale / s_));
    }

    void visita(std::size_t d, double p, double m) {
        if (d + 1 == n_) {
            ultima_gamba(p, m);
            return;
        }
        // Values whose total cannot reach the admissible ones even with the largest stakes after
        // them are passed over at once (one step early: the check below stays exact).
        std::int64_t da = primo_[d];
        const double minimo = std::floor((t_basso_ - p - wmax_[d + 1]) * inv_s_) - 1.0;
        if (minimo > static_cast<double>(da)) {
            da = minimo < static_cast<double>(ultimo_[d]) ? static_cast<std::int64_t>(minimo)
                                                          : ultimo_[d];
        }
        for (std::int64_t k = da; k <= ultimo_[d]; ++k) {
            const double v = static_cast<double>(k) * s_;
            const double p2 = p + v;
            if (p2 + wmin_[d + 1] > t_alto_) {
                break; // every larger value overshoots too
            }
            if (p2 + wmax_[d + 1] < t_basso_) {
                continue;
            }
            const double r = v * o_[d];
            const double m2 = std::min(m, r);
            if (!promettente(d + 1, p2, m2)) {
                if (r >= m) {
                    break; // the minimum return stays m while the total grows: only worse
                }
                continue;
            }
            k_[d] = k;
            visita(d + 1, p2, m2);
        }
    }

    // Before the crossing of the last leg's return with m, the ROI v*o/(p+v) rises with the last
    // stake v: the values whose ROI stays clearly below the kept one are skipped at once.
    std::int64_t primo_utile(double p, double m, double o, std::int64_t kl, std::int64_t kh) const {
        if (!presente_ || kl > kh) {
            return kl;
        }
        const double soglia = soglia_;
        // First value past the crossing: the skip never reaches it.
        const double v_incrocio = m / o;
        if (!(soglia > 0.0) || !(o - soglia > 1e-6 * o) || !std::isfinite(v_incrocio)) {
            return kl;
        }
        const double v_soglia = std::min(soglia * p / (o - soglia), v_incrocio);
        const double passi = std::floor(v_soglia * inv_s_ * (1.0 - 1e-12)) - 2.0;
        if (!(passi > static_cast<double>(kl))) {
            return kl;
        }
        return std::min(static_cast<std::int64_t>(std::min(passi, static_cast<double>(kh))), kh);
    }

    void ultima_gamba(double p, double m) {
        const std::size_t d = n_ - 1;
        const std::int64_t a = primo_[d];
        const std::int64_t b = ultimo_[d];
        // The total in steps grows with the last stake: find the admissible stretch.
        const double stima_p = p * inv_s_;
        auto kl = std::clamp<std::int64_t>(
            static_cast<std::int64_t>(std::nearbyint(static_cast<double>(ka_) - stima_p)), a, b);
        while (kl > a && passi_totale(p, kl - 1) >= ka_) {
            --kl;
        }
        while (kl <= b && passi_totale(p, kl) < ka_) {
            ++kl;
        }
        auto kh = std::clamp<std::int64_t>(
            static_cast<std::int64_t>(std::nearbyint(static_cast<double>(kb_) - stima_p)), a, b);
        while (kh < b && passi_totale(p, kh + 1) <= kb_) {
            ++kh;
        }
        while (kh >= a && passi_totale(p, kh) > kb_) {
            --kh;
        }
        const double o = o_[d];
        kl = std::max(kl, primo_utile(p, m, o, kl, kh));
        for (std::int64_t k = kl; k <= kh; ++k) {
            const double v = static_cast<double>(k) * s_;
            const double totale = p + v;
            if (!(totale > 0.0)) {
                continue;
            }
            const double r_ultima = v * o;
            const Valori val = valuta(totale, std::min(m, r_ultima), target_);
            k_[d] = k;
            considera(val);
            // Past the crossing the minimum return stays m while the total grows: the ROI
            // only falls from here.
            if (r_ultima >= m && val.roi < migliore_.roi - TOLLERANZA) {
                break;
            }
        }
    }

    std::span<const double> o_;
    std::size_t n_;
    double s_;
    double target_;
    double inv_s_;
    double rumore_;
    double soglia_ = 0.0;
    std::int64_t ka_ = 0;
    std::int64_t kb_ = -1;
    double t_basso_ = 0.0;
    double t_alto_ = 0.0;
    Buffer<std::int64_t, GAMBE_IN_LINEA> primo_;
    Buffer<std::int64_t, GAMBE_IN_LINEA> ultimo_;
    Buffer<std::int64_t, GAMBE_IN_LINEA> k_;
    Buffer<std::int64_t, GAMBE_IN_LINEA> k_migliore_;
    Buffer<double, GAMBE_IN_LINEA + 1> q_;    // sum of 1/odds of legs d..
    Buffer<double, GAMBE_IN_LINEA + 1> wmin_; // smallest total of legs d..
    Buffer<double, GAMBE_IN_LINEA + 1> wmax_; // largest total of legs d..
    Buffer<double, GAMBE_IN_LINEA + 1> mcap_; // largest possible minimum return of legs d..
    bool presente_ = false;
    Valori migliore_{};
};

} // namespace

bool _cerca_ripartizione(std::span<const double> quote, std::span<const double> centri,
                         double target, IntervalloPassi totali, double finestra, double step,
                         std::span<double> stakes_migliori, bool scorciatoie) {
    if (quote.size() == 2) {
        return due_gambe(quote[0], quote[1], target, totali, step, stakes_migliori, scorciatoie);
    }
    if (quote.size() < 3) {
        return false;
    }
    RicercaMolteGambe ricerca(quote, target, step);
    if (!ricerca.prepara(centri, finestra, totali)) {
        return false;
    }
    return ricerca.cerca(stakes_migliori);
}

} // namespace quillmere::stakes
