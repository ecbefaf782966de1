#include "stakes/ricerca_molte_gambe.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The scan keeps a candidate only when it beats the kept one, a relation that is not
// transitive, so nothing is reordered: candidates are visited in scan order and only those
// that provably cannot change what the scan keeps are left out. Two facts allow it:
//  - a candidate whose ROI is below the kept one's by more than the tolerance never replaces it;
//  - the first candidate whose ROI exceeds that of every earlier one by more than the tolerance
//    is what the scan keeps once it has passed it, whatever came before.
// A first pass gathers the candidates near the best ROI to find such a candidate as late and
// as good as possible; the scan then starts from it with a strong kept split, which prunes
// almost everything else.

namespace quillmere::stakes::ricerca {

namespace {

constexpr double INFINITO = std::numeric_limits<double>::infinity();
// ROI band under the best that the first pass gathers.
constexpr double BANDA_RACCOLTA = 1e-6;
// More candidates than this in the band: the plain scan from the start instead.
constexpr std::size_t MAX_RACCOLTI = 256;

} // namespace

RicercaMolteGambe::RicercaMolteGambe(std::span<const double> quote, double target, double step)
    : o_(quote)
    , n_(quote.size())
    , s_(step)
    , target_(target)
    , inv_s_(1.0 / step)
    , rumore_(rumore_roi(quote))
    , primo_(n_)
    , ultimo_(n_)
    , k_(n_)
    , k_migliore_(n_)
    , k_ripresa_(n_)
    , q_(n_ + 1)
    , wmin_(n_ + 1)
    , wmax_(n_ + 1)
    , mcap_(n_ + 1)
    , soglia_(-INFINITO) {}

bool RicercaMolteGambe::prepara(std::span<const double> centri, double finestra,
                                IntervalloPassi totali) {
    centri_ = centri;
    double prodotto = 1.0;
    for (std::size_t i = 0; i < n_; ++i) {
        const IntervalloPassi w = passi_finestra(centri[i], finestra, s_);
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
    // Totals whose count of steps rounds into [ka, kb], with room for the rounding of sums.
    const double margine = 1e-9 * (1.0 + static_cast<double>(kb_) * s_);
    t_basso_ = (static_cast<double>(ka_) - 0.5) * s_ - margine;
    t_alto_ = (static_cast<double>(kb_) + 0.5) * s_ + margine;
    q_[n_] = wmin_[n_] = wmax_[n_] = 0.0;
    mcap_[n_] = INFINITO;
    for (std::size_t i = n_; i-- > 0;) {
        q_[i] = q_[i + 1] + 1.0 / o_[i];
        wmin_[i] = wmin_[i + 1] + static_cast<double>(primo_[i]) * s_;
        wmax_[i] = wmax_[i + 1] + static_cast<double>(ultimo_[i]) * s_;
        mcap_[i] = std::min(mcap_[i + 1], static_cast<double>(ultimo_[i]) * s_ * o_[i]);
    }
    return true;
}

bool RicercaMolteGambe::cerca(std::span<double> stakes_migliori, bool anticipo) {
    if (!anticipo || !anticipa()) {
        modo_ = Modo::scansione;
        presente_ = false;
        soglia_ = -INFINITO;
        visita(0, 0.0, INFINITO, false);
    }
    if (!presente_) {
        return false;
    }
    for (std::size_t i = 0; i < n_; ++i) {
        stakes_migliori[i] = static_cast<double>(k_migliore_[i]) * s_;
    }
    return true;
}

bool RicercaMolteGambe::anticipa() {
    double roi_iniziale = 0.0;
    if (!stima_iniziale(roi_iniziale)) {
        return false;
    }
    // First pass: every candidate within the band of the best ROI, in scan order.
    modo_ = Modo::raccolta;
    roi_massimo_ = roi_iniziale;
    soglia_ = 1.0 + (roi_massimo_ - BANDA_RACCOLTA - 2.0 * rumore_) / 100.0;
    troppi_ = false;
    raccolti_.clear();
    k_raccolti_.clear();
    visita(0, 0.0, INFINITO, false);
    if (troppi_ || raccolti_.empty()) {
        return false;
    }
    // Everything left out is below `fondo`. Find the highest ROI level with nothing in the
    // tolerance under it: the first candidate at or above it beats all before it.
    const double fondo = roi_massimo_ - BANDA_RACCOLTA;
    std::vector<double> livelli;
    livelli.reserve(raccolti_.size());
    for (const auto& r : raccolti_) {
        if (r.valori.roi >= fondo) {
            livelli.push_back(r.valori.roi);
        }
    }
    std::sort(livelli.begin(), livelli.end(), std::greater<>());
    double livello = INFINITO;
    for (std::size_t i = 0; i < livelli.size(); ++i) {
        if (livelli[i] - TOLLERANZA < fondo) {
            break;
        }
        const double sotto = i + 1 < livelli.size() ? livelli[i + 1] : -INFINITO;
        if (livelli[i] - sotto > TOLLERANZA) {
            livello = livelli[i];
            break;
        }
    }
    if (livello == INFINITO) {
        return false;
    }
    const auto primo = std::find_if(raccolti_.begin(), raccolti_.end(),
                                    [&](const Raccolto& r) { return r.valori.roi >= livello; });
    for (std::size_t i = 0; i < n_; ++i) {
        k_ripresa_[i] = k_migliore_[i] = k_raccolti_[primo->indice + i];
    }
    // The scan from just after that candidate, with it kept.
    modo_ = Modo::scansione;
    presente_ = true;
    migliore_ = primo->valori;
    soglia_ = 1.0 + (migliore_.roi - TOLLERANZA - 2.0 * rumore_) / 100.0;
    visita(0, 0.0, INFINITO, true);
    return true;
}

// A lower bound of the best ROI from the candidates nearest the proportional split.
bool RicercaMolteGambe::stima_iniziale(double& roi_massimo) {
    double p = 0.0;
    double m = INFINITO;
    for (std::size_t i = 0; i + 1 < n_; ++i) {
        const double vicino = std::nearbyint(centri_[i] * inv_s_);
        const std::int64_t k = vicino <= static_cast<double>(primo_[i]) ? primo_[i]
                               : vicino >= static_cast<double>(ultimo_[i])
                                   ? ultimo_[i]
                                   : static_cast<std::int64_t>(vicino);
        const double v = static_cast<double>(k) * s_;
        p = p + v;
        m = std::min(m, v * o_[i]);
    }
    std::int64_t kl = 0;
    std::int64_t kh = -1;
    intervallo_ultima(p, kl, kh);
    bool trovato = false;
    for (std::int64_t k = kl; k <= kh; ++k) {
        const double v = static_cast<double>(k) * s_;
        const double totale = p + v;
        if (!(totale > 0.0)) {
            continue;
        }
        const double roi = valuta(totale, std::min(m, v * o_[n_ - 1]), target_).roi;
        roi_massimo = trovato ? std::max(roi_massimo, roi) : roi;
        trovato = true;
    }
    return trovato;
}

void RicercaMolteGambe::considera(const Valori& v) {
    if (!presente_ || batte(v, migliore_)) {
        presente_ = true;
        migliore_ = v;
        // Under this ratio a candidate's ROI is below the kept one's by more than the tolerance.
        soglia_ = 1.0 + (v.roi - TOLLERANZA - 2.0 * rumore_) / 100.0;
        for (std::size_t i = 0; i < n_; ++i) {
            k_migliore_[i] = k_[i];
        }
    }
}

void RicercaMolteGambe::raccogli(const Valori& v) {
    if (v.roi < roi_massimo_ - BANDA_RACCOLTA) {
        return;
    }
    if (raccolti_.size() >= MAX_RACCOLTI) {
        // Drop what fell out of the band as the best rose; give up when it is still full.
        std::vector<Raccolto> tenuti;
        std::vector<std::int64_t> k_tenuti;
        for (const auto& r : raccolti_) {
            if (r.valori.roi >= roi_massimo_ - BANDA_RACCOLTA) {
                tenuti.push_back({r.valori, k_tenuti.size()});
                k_tenuti.insert(k_tenuti.end(), k_raccolti_.begin() + static_cast<long>(r.indice),
                                k_raccolti_.begin() + static_cast<long>(r.indice + n_));
            }
        }
        raccolti_ = std::move(tenuti);
        k_raccolti_ = std::move(k_tenuti);
        if (raccolti_.size() >= MAX_RACCOLTI) {
            troppi_ = true;
            return;
        }
    }
    raccolti_.push_back({v, k_raccolti_.size()});
    for (std::size_t i = 0; i < n_; ++i) {
        k_raccolti_.push_back(k_[i]);
    }
    if (v.roi > roi_massimo_) {
        roi_massimo_ = v.roi;
        soglia_ = 1.0 + (roi_massimo_ - BANDA_RACCOLTA - 2.0 * rumore_) / 100.0;
    }
}

// Whether some completion of legs d.. after a prefix with total p and minimum return m could
// still matter: its ROI bound (m_eff / t_min - 1) x 100 against the threshold, without a
// division.
bool RicercaMolteGambe::promettente(std::size_t d, double p, double m) const {
    // Legs d.. share at most t_alto - p, and each needs R / odds of it: R <= (t_alto - p) / q.
    const double m_eff = std::min({m, mcap_[d], (t_alto_ - p) / q_[d]});
    const double t_min = std::max({t_basso_, p + wmin_[d], p + m_eff * q_[d]});
    return !(m_eff < soglia_ * t_min);
}

// The total in steps exactly as counted for admissibility; the product by the inverse step
// gives the same count unless the quotient sits next to a half.
std::int64_t RicercaMolteGambe::passi_totale(double p, std::int64_t k) const {
    const double totale = p + static_cast<double>(k) * s_;
    const double stima = totale * inv_s_;
    const double intero = std::nearbyint(stima);
    if (std::fabs(std::fabs(stima - intero) - 0.5) > 1e-6 && std::fabs(stima) < 1e9) {
        return static_cast<std::int64_t>(intero);
    }
    return static_cast<std::int64_t>(std::nearbyint(totale / s_));
}

// The values of the last leg that make the total admissible after a prefix with total p: the
// count of steps grows with the last stake, so they are one stretch.
void RicercaMolteGambe::intervallo_ultima(double p, std::int64_t& kl, std::int64_t& kh) const {
    const std::size_t d = n_ - 1;
    const std::int64_t a = primo_[d];
    const std::int64_t b = ultimo_[d];
    const double stima_p = p * inv_s_;
    kl = std::clamp<std::int64_t>(
        static_cast<std::int64_t>(std::nearbyint(static_cast<double>(ka_) - stima_p)), a, b);
    while (kl > a && passi_totale(p, kl - 1) >= ka_) {
        --kl;
    }
    while (kl <= b && passi_totale(p, kl) < ka_) {
        ++kl;
    }
    kh = std::clamp<std::int64_t>(
        static_cast<std::int64_t>(std::nearbyint(static_cast<double>(kb_) - stima_p)), a, b);
    while (kh < b && passi_totale(p, kh + 1) <= kb_) {
        ++kh;
    }
    while (kh >= a && passi_totale(p, kh) > kb_) {
        --kh;
    }
}

// Before the crossing of the last leg's return with m, the ROI v*o/(p+v) rises with the last
// stake v: the values whose ROI stays under the threshold are skipped at once.
std::int64_t RicercaMolteGambe::primo_utile(double p, double m, double o, std::int64_t kl,
                                            std::int64_t kh) const {
    if (kl > kh) {
        return kl;
    }
    const double soglia = soglia_;
    const double v_incrocio = m / o; // the skip never reaches past the crossing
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

void RicercaMolteGambe::visita(std::size_t d, double p, double m, bool sul_percorso) {
    if (d + 1 == n_) {
        ultima_gamba(p, m, sul_percorso);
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
    if (sul_percorso) {
        da = std::max(da, k_ripresa_[d]);
    }
    for (std::int64_t k = da; k <= ultimo_[d] && !troppi_; ++k) {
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
        visita(d + 1, p2, m2, sul_percorso && k == k_ripresa_[d]);
    }
}

void RicercaMolteGambe::ultima_gamba(double p, double m, bool sul_percorso) {
    const std::size_t d = n_ - 1;
    std::int64_t kl = 0;
    std::int64_t kh = -1;
    intervallo_ultima(p, kl, kh);
    if (sul_percorso) {
        kl = std::max(kl, k_ripresa_[d] + 1);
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
        // Past the crossing the minimum return stays m while the total grows: the ROI only
        // falls from here.
        if (modo_ == Modo::scansione) {
            considera(val);
            if (r_ultima >= m && val.roi < migliore_.roi - TOLLERANZA) {
                break;
            }
        } else {
            raccogli(val);
            if (troppi_ || (r_ultima >= m && val.roi < roi_massimo_ - BANDA_RACCOLTA)) {
                break;
            }
        }
    }
}

} // namespace quillmere::stakes::ricerca
