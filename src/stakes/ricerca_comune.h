#pragma once

#include "stakes/stake_calc.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

// What the stake searches share: the values of a candidate split and the rule that keeps one.
namespace quillmere::stakes::ricerca {

struct Valori {
    double roi;      // (minimum return / total - 1) x 100
    double ritorno;  // minimum return
    double distanza; // |total - target|
};

// A later candidate replaces the kept one only when strictly better, each value by more than
// the tolerance: higher ROI, then higher minimum return, then a total nearer the target.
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

// Bound of the rounding error of a computed ROI (in percent points) for these odds, with a wide
// margin: every bound built on it stays on the safe side.
inline double rumore_roi(std::span<const double> quote) {
    const double massima = *std::max_element(quote.begin(), quote.end());
    return 1e-11 * static_cast<double>(quote.size() + 1) * (1.0 + massima);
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

private:
    T interno_[N]{};
    std::vector<T> esterno_;
    T* dati_;
};

} // namespace quillmere::stakes::ricerca
