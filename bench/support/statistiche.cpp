/*
 * Times a step repeatedly and reduces the samples to a median, p90 and p99. The samples are sorted
 * once, and each percentile is then picked by its rank, so every figure is a time that was really
 * measured and not an interpolation.
 */
#include "statistiche.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quillmere::bench {

namespace {

// Needs samples in ascending order. With 30 samples and p 0.5 the rank is 15, so index 14 is
// returned; the clamp keeps the rank between 1 and the size, and no samples give 0.
double percentile(const std::vector<double>& ordinati, double p) {
    if (ordinati.empty()) {
        return 0.0;
    }
    const auto rango =
        static_cast<std::size_t>(std::ceil(p * static_cast<double>(ordinati.size())));
    return ordinati[std::clamp<std::size_t>(rango, 1, ordinati.size()) - 1];
}

} // namespace

Distribuzione distribuzione(std::vector<double> campioni) {
    std::sort(campioni.begin(), campioni.end());
    Distribuzione d;
    d.campioni = static_cast<int>(campioni.size());
    d.mediana = percentile(campioni, 0.5);
    d.p90 = percentile(campioni, 0.9);
    d.p99 = percentile(campioni, 0.99);
    return d;
}

Distribuzione misura_ms(int volte, const std::function<void()>& passo,
                        const std::function<void()>& prepara) {
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(volte));
    for (int k = 0; k < volte; ++k) {
        if (prepara) {
            prepara();
        }
        const auto t0 = std::chrono::steady_clock::now();
        passo();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    return distribuzione(std::move(ms));
}

std::string mediana_e_p90_ms(const Distribuzione& d) {
    char testo[128];
    std::snprintf(testo, sizeof testo, "mediana %.3f ms (p90 %.3f ms, %d misure)", d.mediana, d.p90,
                  d.campioni);
    return testo;
}

} // namespace quillmere::bench
