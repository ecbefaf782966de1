#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace quillmere::bench {

// Goals "under N ms" are judged on the median of at least this many timed runs.
inline constexpr int RIPETIZIONI_MINIME = 30;

struct Distribuzione {
    double mediana = 0.0;
    double p90 = 0.0;
    double p99 = 0.0;
    int campioni = 0;
};

// Nearest-rank percentiles of the samples.
Distribuzione distribuzione(std::vector<double> campioni);

// Times `passo` `volte` times (milliseconds each); `prepara`, when given, runs untimed before each.
Distribuzione misura_ms(int volte, const std::function<void()>& passo,
                        const std::function<void()>& prepara = {});

// "1.234 ms (p90 1.456 ms, 30 misure)".
std::string mediana_e_p90_ms(const Distribuzione& d);

} // namespace quillmere::bench
