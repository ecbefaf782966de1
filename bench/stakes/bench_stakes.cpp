// The stake search against the plain scan of every candidate split.
// Goals: two legs at precision 0.01 at least 1 000 times faster than the plain scan; every case
// at precision 1 under 20 us.

#include "ricerca_esaustiva.h"
#include "stakes/stake_calc.h"
#include "verdetti.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The benchmark library calls each case several times while it sizes the loop: the last
// call's verdict is the one reported.
struct Esito {
    std::string cifra;
    bool raggiunto = false;
    bool eseguito = true;
};
// Keyed by the goal's text, so when a case is called again its entry is overwritten rather than
// added. Filled by bm_ricerca while the benchmarks run and read by main afterwards, in the order
// of the keys.
std::map<std::string, Esito> g_esiti;

using namespace quillmere::stakes;
using Orologio = std::chrono::steady_clock;

struct Caso {
    const char* nome;
    std::vector<std::optional<double>> quote;
    double budget;
    double precisione;
};

// Compares doubles exactly, with no tolerance: the fast search has to choose the very same split
// as the scan, not one that is merely close. The sizes are compared first, which keeps the index
// into b.gambe within range in the loop below.
bool uguali(const RisultatoStake& a, const RisultatoStake& b) {
    if (a.gambe.size() != b.gambe.size() || a.migliorato != b.migliorato ||
        a.profitto_reale_pct != b.profitto_reale_pct) {
        return false;
    }
    for (std::size_t i = 0; i < a.gambe.size(); ++i) {
        if (a.gambe[i].stake != b.gambe[i].stake) {
            return false;
        }
    }
    return true;
}

void bm_ricerca(benchmark::State& state, const Caso& c) {
    // The plain scan once (or a few times when quick) outside the timed loop.
    RisultatoStake atteso;
    int ripetizioni = 0;
    const auto inizio_esaustiva = Orologio::now();
    // Runs at least once, then repeats until 200 ms have passed or 1000 runs are done. A scan of
    // 30 ms runs 7 times (180 ms is still under the limit, 210 ms is not), and the total is
    // divided by 7.
    do {
        atteso = esaustiva::ottimizza_stakes_roi(c.quote, c.budget, c.precisione, 5.0);
        ++ripetizioni;
    } while (Orologio::now() - inizio_esaustiva < std::chrono::milliseconds(200) &&
             ripetizioni < 1000);
    const double esaustiva_ns =
        std::chrono::duration<double, std::nano>(Orologio::now() - inizio_esaustiva).count() /
        ripetizioni;
    // Speed counts only if the answers agree, so this comes before the timed loop. A difference is
    // stored with eseguito false, which main passes to non_eseguito, and that makes the exit
    // status 1.
    if (!uguali(atteso, ottimizza_stakes_roi(c.quote, c.budget, c.precisione, 5.0))) {
        g_esiti[std::string(c.nome) + " uguale alla scansione completa"] = {
            "la ricerca rapida differisce", false, false};
        state.SkipWithError("la ricerca rapida differisce dalla scansione completa");
        return;
    }

    // Timed here as well as by the library, because the mean per iteration is needed inside this
    // function for the counters and the verdicts.
    const auto inizio = Orologio::now();
    for (auto _ : state) {
        // Without DoNotOptimize the compiler could drop a call whose result nobody reads, and the
        // loop would time nothing.
        benchmark::DoNotOptimize(ottimizza_stakes_roi(c.quote, c.budget, c.precisione, 5.0));
    }
    const double veloce_ns =
        std::chrono::duration<double, std::nano>(Orologio::now() - inizio).count() /
        static_cast<double>(state.iterations());
    state.counters["rapida_us"] = veloce_ns / 1000.0;
    state.counters["completa_us"] = esaustiva_ns / 1000.0;
    state.counters["rapporto"] = esaustiva_ns / veloce_ns;
    std::string obiettivo;
    char cifra[96];
    // Exact comparison works because the precisions come unchanged from the literals in casi().
    // Cases at 0.1 or 0.5 match neither this test nor the next: they get counters and the equality
    // check, but an empty label and no speed verdict.
    if (c.precisione == 1.0) {
        obiettivo = veloce_ns < 20000.0 ? "<20us ok" : "<20us MANCATO";
        std::snprintf(cifra, sizeof cifra, "%.2f us (media)", veloce_ns / 1000.0);
        g_esiti[std::string(c.nome) + " < 20 us"] = {cifra, veloce_ns < 20000.0};
    }
    // With a scan of 5 000 000 ns and a search of 4 000 ns the ratio is 1250, shown as "1250x",
    // and the goal is reached.
    if (c.precisione == 0.01 && c.quote.size() == 2) {
        obiettivo = esaustiva_ns / veloce_ns >= 1000.0 ? ">=1000x ok" : ">=1000x MANCATO";
        std::snprintf(cifra, sizeof cifra, "%.0fx", esaustiva_ns / veloce_ns);
        g_esiti[std::string(c.nome) + " >= 1000x la scansione completa"] = {
            cifra, esaustiva_ns / veloce_ns >= 1000.0};
    }
    state.SetLabel(obiettivo);
}

const std::vector<Caso>& casi() {
    static const std::vector<Caso> tutti = {
        {"2gambe/p1/b100", {2.10, 2.00}, 100, 1.0},
        {"2gambe/p1/b1000", {2.10, 2.00}, 1000, 1.0},
        {"2gambe/p0.1/b100", {2.10, 2.00}, 100, 0.1},
        {"2gambe/p0.1/b1000", {2.10, 2.00}, 1000, 0.1},
        {"2gambe/p0.01/b100", {2.10, 2.00}, 100, 0.01},
        {"2gambe/p0.01/b1000", {2.10, 2.00}, 1000, 0.01},
        {"3gambe/p1/b100", {3.10, 3.60, 3.00}, 100, 1.0},
        {"3gambe/p0.5/b100", {3.10, 3.60, 3.00}, 100, 0.5},
        {"4gambe/p1/b100", {4.20, 4.50, 3.90, 4.10}, 100, 1.0},
        {"4gambe/p0.5/b100", {4.20, 4.50, 3.90, 4.10}, 100, 0.5},
    };
    return tutti;
}

const bool REGISTRATI = [] {
    for (const Caso& c : casi()) {
        benchmark::RegisterBenchmark(c.nome, bm_ricerca, c)->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace

// The verdicts are printed after the run because g_esiti is complete only then. A case left out by
// a command-line filter has no entry and does not affect the exit status.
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
