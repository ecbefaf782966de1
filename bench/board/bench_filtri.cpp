// Start-up clean-up of the filter lists when years of live discoveries have grown them.
#include "board/filtri.h"

#include <benchmark/benchmark.h>
#include <string>

using quillmere::json;

namespace {

void BM_PrecaricamentoElenchi(benchmark::State& stato) {
    json noti = json::array();
    for (int i = 0; i < stato.range(0); ++i) {
        noti.push_back("Sport " + std::to_string(i) + " - Lega");
    }
    for (auto _ : stato) {
        json config = json::object();
        config["sport_noti"] = noti;
        benchmark::DoNotOptimize(quillmere::board::_precarica_elenchi_filtro(config));
    }
    stato.SetComplexityN(stato.range(0));
}

} // namespace

// Linear in the list's length: 100 000 entries take about ten times 10 000.
BENCHMARK(BM_PrecaricamentoElenchi)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_MAIN();
