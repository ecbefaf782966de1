// The search with one leg's stake fixed, against the plain scan of every combination.
// Goal: every case at precision 1 under 20 us.

#include "ricerca_esaustiva.h"
#include "stakes/gamba_fissa.h"
#include "verdetti.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Esito {
    std::string cifra;
    bool raggiunto = false;
    bool eseguito = true;
};
std::map<std::string, Esito> g_esiti;

using namespace quillmere::stakes;
using Orologio = std::chrono::steady_clock;

struct Caso {
    const char* nome;
    std::vector<std::optional<double>> quote;
    std::size_t indice;
    double fisso;
    double precisione;
};

bool uguali(const RisultatoStake& a, const RisultatoStake& b) {
    if (a.gambe.size() != b.gambe.size() || a.migliorato != b.migliorato) {
        return false;
    }
    for (std::size_t i = 0; i < a.gambe.size(); ++i) {
        if (a.gambe[i].stake != b.gambe[i].stake) {
            return false;
        }
    }
    return true;
}

void bm_fissa(benchmark::State& state, const Caso& c) {
    const RisultatoStake atteso =
        esaustiva::cerca_con_gamba_fissa(c.quote, c.indice, c.fisso, c.precisione, 5.0);
    if (!uguali(atteso, ottimizza_con_gamba_fissa(c.quote, c.indice, c.fisso, c.precisione))) {
        g_esiti[std::string(c.nome) + " uguale alla scansione completa"] = {"la ricerca differisce",
                                                                            false, false};
        state.SkipWithError("la ricerca differisce dalla scansione completa");
        return;
    }
    const auto inizio = Orologio::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ottimizza_con_gamba_fissa(c.quote, c.indice, c.fisso, c.precisione));
    }
    const double ns = std::chrono::duration<double, std::nano>(Orologio::now() - inizio).count() /
                      static_cast<double>(state.iterations());
    state.counters["us"] = ns / 1000.0;
    char cifra[64];
    std::snprintf(cifra, sizeof cifra, "%.2f us (media)", ns / 1000.0);
    g_esiti[std::string(c.nome) + " < 20 us"] = {cifra, ns < 20000.0};
    state.SetLabel(ns < 20000.0 ? "<20us ok" : "<20us MANCATO");
}

const std::vector<Caso>& casi() {
    static const std::vector<Caso> tutti = {
        {"fissa/2gambe/p1/c30", {2.10, 2.00}, 0, 30.0, 1.0},
        {"fissa/2gambe/p1/c500", {2.10, 2.00}, 1, 500.0, 1.0},
        {"fissa/3gambe/p1/c25", {3.10, 3.60, 3.00}, 1, 25.0, 1.0},
        {"fissa/3gambe/p1/c300", {3.10, 3.60, 3.00}, 0, 300.0, 1.0},
        {"fissa/4gambe/p1/c25", {4.20, 4.50, 3.90, 4.10}, 2, 25.0, 1.0},
    };
    return tutti;
}

const bool REGISTRATI = [] {
    for (const Caso& c : casi()) {
        benchmark::RegisterBenchmark(c.nome, bm_fissa, c)->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    quillmere::bench::Verdetti verdetti;
    for (const auto& [obiettivo, e] : g_esiti) {
        if (e.eseguito) {
            verdetti.giudica(obiettivo, e.cifra, e.raggiunto);
        } else {
            verdetti.non_eseguito(obiettivo, e.cifra);
        }
    }
    return verdetti.esito();
}
