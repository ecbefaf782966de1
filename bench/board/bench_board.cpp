// The live board with 1 000 surebets of three legs and two alternatives each.
#include "board/ui/tabellone_surebet.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include <QApplication>
#include <QTreeWidget>

using namespace quillmere;
using namespace quillmere::board;

namespace {

constexpr int RIGHE = 1000;
const char* BOOK[] = {"snai",         "sisal",   "goldbet",    "lottomatica", "betflag",
                      "planetwin365", "daznbet", "leovegasit", "bwin"};

json surebet(int i, double spostamento = 0.0) {
    json s = json::object();
    s["id"] = "sb" + std::to_string(i);
    s["sport"] = "Calcio - Serie A";
    s["match"] = "Casa " + std::to_string(i) + " vs Ospiti";
    s["mercato"] = "1X2";
    s["commence_time"] = "2030-01-01T20:45:00+01:00";
    s["trovata_il"] = 1.9e9 + i;
    s["timestamp"] = 1.9e9 + i;
    json gambe = json::array();
    for (int g = 0; g < 3; ++g) {
        json gamba = {{"esito", g == 0 ? "1" : (g == 1 ? "X" : "2")},
                      {"bookmaker", BOOK[(i + g * 3) % 9]},
                      {"quota", 3.2 + 0.01 * (i % 7) + spostamento},
                      {"url", "https://book.example/ev" + std::to_string(i)},
                      {"scarto_dal_consenso", 0.1 * g}};
        gamba["alternative"] = json::array(
            {{{"bookmaker", BOOK[(i + g * 3 + 1) % 9]}, {"quota", 3.2 + 0.01 * (i % 7)}},
             {{"bookmaker", BOOK[(i + g * 3 + 2) % 9]}, {"quota", 3.1}}});
        gambe.push_back(std::move(gamba));
    }
    s["gambe"] = std::move(gambe);
    return s;
}

json snapshot() {
    json l = json::array();
    for (int i = 0; i < RIGHE; ++i) {
        l.push_back(surebet(i));
    }
    return l;
}

struct Banco {
    json config = {{"budget", 100.0}};
    MappaSaldi saldi = {{"snai", 40.0}, {"goldbet", 500.0}};
    std::unique_ptr<TabelloneSurebet> tabellone;

    Banco() {
        TabelloneSurebet::Dipendenze d;
        d.config = &config;
        d.saldi = [this]() -> const MappaSaldi& {
            return saldi;
        };
        tabellone = std::make_unique<TabelloneSurebet>(std::move(d), nullptr);
    }
};

double memoria_residente_mb() {
    std::ifstream f("/proc/self/statm");
    long pagine_totali = 0;
    long residenti = 0;
    f >> pagine_totali >> residenti;
    return static_cast<double>(residenti) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

void Ripristino1000(benchmark::State& stato) {
    const json lista = snapshot();
    for (auto _ : stato) {
        stato.PauseTiming();
        auto banco = std::make_unique<Banco>();
        stato.ResumeTiming();
        banco->tabellone->_on_surebet_ripristinate(lista);
        stato.PauseTiming();
        banco.reset();
        stato.ResumeTiming();
    }
    stato.counters["obiettivo_ms"] = 300;
}

void CambioBudget(benchmark::State& stato) {
    Banco banco;
    banco.tabellone->_on_surebet_ripristinate(snapshot());
    double budget = 100.0;
    for (auto _ : stato) {
        budget = budget == 100.0 ? 137.0 : 100.0;
        banco.config["budget"] = budget;
        banco.tabellone->_ricalcola_e_rifiltra_tutto();
    }
    stato.counters["obiettivo_ms"] = 33;
}

void MessaggioCompleto(benchmark::State& stato) {
    Banco banco;
    banco.tabellone->_on_surebet_ripristinate(snapshot());
    const json a = surebet(500, 0.0);
    const json b = surebet(500, 0.02);
    bool pari = false;
    for (auto _ : stato) {
        pari = !pari;
        banco.tabellone->_on_nuova_surebet(pari ? b : a, QStringLiteral("1-1"), false);
    }
    stato.counters["obiettivo_ms"] = 0.3;
}

} // namespace

BENCHMARK(Ripristino1000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(CambioBudget)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(MessaggioCompleto)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    {
        // Measured first, in a fresh process, so that earlier runs do not count.
        const double prima = memoria_residente_mb();
        Banco banco;
        banco.tabellone->_on_surebet_ripristinate(snapshot());
        const double dopo = memoria_residente_mb();
        std::printf("MemoriaTabellonePieno: %.1f MB residenti con il tabellone pieno (%d righe "
                    "visibili; %.1f MB per il tabellone), obiettivo < 150 MB\n",
                    dopo, banco.tabellone->conteggio_visibili(), dopo - prima);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
