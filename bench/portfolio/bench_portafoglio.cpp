// Load, migrate and save of a large portfolio (20 000 sessions, 100 000 movements), beside
// CPython's json.load + json.dump(indent=2, ensure_ascii=False) of the same file.
#include "portfolio/vornic_portafoglio.h"
#include "verdetti.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace quillmere::portfolio;

namespace {

// Builds one synthetic document in memory, keeps its text in g_originale and puts that text back
// on disk whenever a step needs the file before migration. The path is set first, then a Python
// child process times the file, and the two benchmarks run last because they rewrite it. They hand
// their best times to main through two globals that start at infinity and only shrink. The verdict
// sets the slower of the two against the Python time, or is recorded as not run when there is no
// such time.
constexpr int SESSIONI = 20000;
constexpr int MOVIMENTI = 100000;

std::filesystem::path g_file;
// The store of g_file, built in main.
Archivio* g_archivio = nullptr;
std::string g_originale; // as another device wrote it: some legs without id, stale states
// Stays at infinity if a command-line filter leaves its benchmark out; the comparison in main then
// cannot come out as faster.
double g_migliore_migra = std::numeric_limits<double>::infinity();
double g_migliore_carica_salva = std::numeric_limits<double>::infinity();

// Pads the number to nine hex digits, so ids with the same prefix have equal length: id_n("s",
// 255) gives "s0000000ff". The buffer leaves room for a prefix of six characters; snprintf would
// cut a longer result.
std::string id_n(const char* prefisso, int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%09x", prefisso, n);
    return buf;
}

Documento documento_grande() {
    Documento d = documento_vuoto();
    const char* book[] = {"snai", "eurobet", "sisal", "goldbet", "bet365", "lottomatica"};
    for (const char* b : book) {
        d["conti"][b] = {{"disponibile", 1234.56},
                         {"note", "conto principale"},
                         {"aggiornato_il", "2026-08-09T21:05:33+02:00"}};
    }
    auto& sessioni = d["sessioni"];
    for (int i = 0; i < SESSIONI; ++i) {
        // Every third session stays open: 0 is "parziale", 1 and 2 are settled, 3 is "spezzata".
        const bool liquidata = i % 3 != 0;
        Documento s = Documento::object();
        s["id"] = id_n("s", i);
        s["surebet_id"] = id_n("b", i);
        s["match"] = "Squadra Àlfa " + std::to_string(i) + " - Squadra Bêta " + std::to_string(i);
        s["sport"] = "Calcio - Serie A";
        s["mercato"] = "1X2";
        s["mercato_etichetta"] = "Esito finale 1X2";
        s["commence_time"] = "2026-08-09T18:00:00Z";
        s["stato"] = liquidata ? "liquidata" : (i % 2 ? "spezzata" : "parziale");
        s["creata_il"] = "2026-08-09T17:00:00+02:00";
        // Open sessions still carry this key, with an empty value. Both branches are wrapped in
        // Documento because the conditional needs a common type.
        s["liquidata_il"] = liquidata ? Documento("2026-08-09T21:05:33+02:00") : Documento();
        s["risultato_match"] = liquidata ? Documento({{"home", "Squadra Àlfa"},
                                                      {"away", "Squadra Bêta"},
                                                      {"home_goals", 2},
                                                      {"away_goals", 1},
                                                      {"fonte", "sofascore"},
                                                      {"confidenza", 0.93},
                                                      {"fixture_id", 123456 + i},
                                                      {"sport_id", 1}})
                                         : Documento();
        s["pnl_realizzato"] = liquidata ? Documento(1.25) : Documento();
        Documento gambe = Documento::array();
        const char* esiti[] = {"1", "X", "2"};
        for (int g = 0; g < 3; ++g) {
            Documento gamba = _nuova_gamba(esiti[g], book[(i + g) % 6], 2.85 + g * 0.1);
            // Hits one leg in three sessions out of five: the first leg when i % 5 is 0, the
            // second when it is 4, the third when it is 3. That makes 12 000 of the 60 000 legs.
            if ((i + g) % 5 == 0) {
                gamba.erase("id");
            }
            gamba["quota_giocata"] = 2.9 + g * 0.1;
            gamba["stake"] = 33.33;
            // The condition groups as (g == 2 && i % 2), so only the third leg of odd sessions is
            // "non_fatta".
            gamba["stato"] = g == 2 && i % 2 ? "non_fatta" : "piazzata";
            gamba["segnata_il"] = "2026-08-09T17:01:00+02:00";
            if (liquidata) {
                gamba["vinta"] = g == 0;
                gamba["rimborsata"] = false;
            }
            gambe.push_back(std::move(gamba));
        }
        s["gambe"] = std::move(gambe);
        sessioni.push_back(std::move(s));
    }
    auto& movimenti = d["movimenti"];
    for (int i = 0; i < MOVIMENTI; ++i) {
        // Each session gets five movements, 20 000 apart. As 20 000 is a multiple of 5, all five
        // share one type: session 0 has only "vincita", session 1 only "puntata".
        const int s = i % SESSIONI;
        Documento m = Documento::object();
        m["id"] = id_n("m", i);
        m["ts"] = "2026-08-09T17:01:00+02:00";
        m["tipo"] = i % 5 == 0 ? "vincita" : "puntata";
        m["bookmaker"] = book[i % 6];
        m["importo"] = i % 5 == 0 ? 96.66 : -33.33;
        m["sessione_id"] = id_n("s", s);
        // Numbered after the movement, not copied from a leg of the session.
        m["gamba_id"] = id_n("g", i);
        m["note"] = "Squadra Àlfa " + std::to_string(s) + " - Squadra Bêta [1]";
        movimenti.push_back(std::move(m));
    }
    return d;
}

// Replaces the whole file; the stream closes on return, so the text has left its buffer before a
// caller reads the file.
void scrivi(const std::string& testo) {
    std::ofstream out(g_file, std::ios::binary | std::ios::trunc);
    out << testo;
}

double secondi_da(std::chrono::steady_clock::time_point inizio) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
}

// Load of a file that needs migrating: parse, migration and the write-back of the migrated file.
void BM_CaricaMigraERiscrive(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        scrivi(g_originale);
        state.ResumeTiming();
        const auto inizio = std::chrono::steady_clock::now();
        Documento d = g_archivio->carica();
        benchmark::DoNotOptimize(d);
        g_migliore_migra = std::min(g_migliore_migra, secondi_da(inizio));
        state.PauseTiming();
        d = nullptr; // freeing is not part of the comparison (CPython's process exit frees)
        state.ResumeTiming();
    }
}

// Load of an up-to-date file followed by an ordinary save.
void BM_CaricaESalva(benchmark::State& state) {
    scrivi(g_originale);
    g_archivio->carica();
    for (auto _ : state) {
        const auto inizio = std::chrono::steady_clock::now();
        Documento d = g_archivio->carica();
        g_archivio->salva_silenziosa(d);
        g_migliore_carica_salva = std::min(g_migliore_carica_salva, secondi_da(inizio));
        state.PauseTiming();
        d = nullptr;
        state.ResumeTiming();
    }
}

// The fixed count of 3 matches the "migliore di 3" printed by main and the 3 passed to the Python
// script; change them together.
BENCHMARK(BM_CaricaMigraERiscrive)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CaricaESalva)->Unit(benchmark::kMillisecond)->Iterations(3);

// Returns the seconds printed by the script, or -1 when the pipe cannot be opened or no line
// matches, as when python3 is missing. The quotes around both paths let them contain spaces.
double tempo_cpython() {
    const std::string comando =
        "python3 \"" QUILLMERE_BENCH_DIR "/confronto_cpython.py\" \"" + g_file.string() + "\" 3";
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(comando.c_str(), "r"), pclose);
    if (!p) {
        return -1;
    }
    char riga[256];
    double secondi = -1;
    while (std::fgets(riga, sizeof riga, p.get())) {
        // A line that does not match leaves the value alone, so other output is ignored and the
        // last "secondi=" line wins.
        std::sscanf(riga, "secondi=%lf", &secondi);
    }
    return secondi;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir cartella;
    g_file = std::filesystem::path(cartella.path().toStdString()) / "vornic_portafoglio_lab.json";
    Archivio archivio(g_file);
    g_archivio = &archivio;
    g_originale = testo_documento(documento_grande());
    std::printf("File: %.1f MB, %d sessioni, %d movimenti\n", g_originale.size() / 1e6, SESSIONI,
                MOVIMENTI);
    scrivi(g_originale);
    const double python = tempo_cpython();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nCaricamento con migrazione e riscrittura: %.3f s (migliore di 3)\n",
                g_migliore_migra);
    std::printf("Caricamento e salvataggio:                %.3f s (migliore di 3)\n",
                g_migliore_carica_salva);
    quillmere::bench::Verdetti verdetti;
    if (python > 0) {
        const double nostro = std::max(g_migliore_migra, g_migliore_carica_salva);
        std::printf("CPython json.load + json.dump(indent=2): %.3f s (migliore di 3)\n", python);
        char cifra[96];
        std::snprintf(cifra, sizeof cifra, "%.1fx (%.3f s contro %.3f s, migliore di 3)",
                      python / nostro, nostro, python);
        verdetti.giudica("caricamento e salvataggio piu' veloci di CPython", cifra,
                         nostro < python);
    } else {
        verdetti.non_eseguito("caricamento e salvataggio piu' veloci di CPython",
                              "CPython non disponibile");
    }
    return verdetti.esito();
}
