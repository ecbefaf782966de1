// The page readers over 2 MB hostile pages: long runs that almost match each pattern.
#include "settlement/fonte_aiscore.h"
#include "settlement/fonte_scoremer.h"
#include "settlement/pagina_futbol24.h"
#include "statistiche.h"
#include "verdetti.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include <QDate>

namespace st = quillmere::settlement;
namespace bq = quillmere::bench;

namespace {

// Feeds large repetitive pages to three page readers and checks that each is read within the time
// goal. A single table pairs each generated text with its reader, and two passes use it: Google
// Benchmark for detailed figures, then a separate measurement that gives the verdicts and the exit
// status. DIMENSIONE is the least size of a page, not its exact one.
constexpr std::size_t DIMENSIONE = 2 * 1024 * 1024;
constexpr double OBIETTIVO_MS = 50.0;

// Appends whole pieces until the size is reached, so the text exceeds it by less than one piece:
// 60 bytes repeated 34953 times give 2097180. The piece must not be empty, or the loop would never
// end.
std::string ripeti(const std::string& pezzo) {
    std::string s;
    s.reserve(DIMENSIONE + pezzo.size());
    while (s.size() < DIMENSIONE) {
        s += pezzo;
    }
    return s;
}

// The reader returns how many results it found. This gives the three parsers one signature and a
// value that keeps the call from being optimised away.
struct Pagina {
    const char* nome;
    std::string testo;
    std::function<std::size_t(const std::string&)> leggi;
};

std::vector<Pagina>& PAGINE() {
    const QDate giorno(2026, 12, 20);
    const auto futbol24 = [giorno](const std::string& p) {
        return st::_parse_futbol24_team_html(p, giorno).size();
    };
    const auto scoremer = [](const std::string& p) {
        return st::_parse_scoremer_score_rows(p).size();
    };
    const auto aiscore = [](const std::string& p) {
        return st::parse_aiscore(p).size();
    };
    static std::vector<Pagina> pagine = {
        // Home cells whose score link never has a score, 700 characters apart.
        {"futbol24 celle senza punteggio",
         ripeti("<div class=\"f-single-result__cell--team left\"><a href=\"/team/a/b\">Ilves</a>" +
                std::string(600, ' ') + "<a href=\"/match/2026/12/20/1\">2-x</a>"),
         futbol24},
        {"futbol24 soli href",
         ripeti("f-single-result__cell--team left href=\"/team/href=\"/team/>"), futbol24},
        {"futbol24 dati quasi validi",
         ripeti("\"Ilves Tampere\",{\"id\":\"1\"},\"KuPS Kuopio\",\"2-1\",\"w\",\"2\",\"x\","),
         futbol24},
        {"futbol24 virgolette", ripeti("\"" + std::string(59, 'a')), futbol24},
        {"scoremer celle quasi valide",
         ripeti(">Ilves Tampere</a></td><td class=\"s\"><b><i><u>2 : 1</u></i></b></td><td>"
                "<a href=\"/x\">" +
                std::string(60, 'k')),
         scoremer},
        {"scoremer soli link", ripeti(">" + std::string(49, 'n') + "</a></td>"), scoremer},
        {"aiscore id senza nome", ripeti(std::string(15, 'a') + std::string(40, 'B') + ":"),
         aiscore},
        {"aiscore id e record troncati", ripeti(std::string(15, 'q') + "\x10\x01\x32\xff"),
         aiscore},
        // Every record holds a 7 999-byte value that reaches into the next ones.
        {"aiscore record lunghi", ripeti(std::string(15, 'r') + "\x10\x01\x32\xbf\x3e"), aiscore},
        // Names that never close, each a prefix, an id just before every one.
        {"aiscore prefissi senza chiusura",
         ripeti(std::string(15, 'p') + "AFC " + std::string(47, 'N') + "\n"), aiscore},
    };
    return pagine;
}

void BM_PaginaOstile(benchmark::State& state) {
    // Taken before the loop, so building the pages at the first call stays out of the timing.
    const auto& p = PAGINE()[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.leggi(p.testo));
    }
    state.SetLabel(p.nome);
    // Uses the real length of the text, which is slightly over DIMENSIONE, for the throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(p.testo.size()));
}
// The range includes both ends and matches the ten entries of PAGINE(). A new page needs a higher
// upper bound here, while main() walks the table by itself.
BENCHMARK(BM_PaginaOstile)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bq::Verdetti verdetti;
    // Measures again instead of reusing the figures above, so a benchmark filter on the command
    // line does not remove any verdict.
    for (const auto& p : PAGINE()) {
        const auto tempi = bq::misura_ms(bq::RIPETIZIONI_MINIME,
                                         [&] { benchmark::DoNotOptimize(p.leggi(p.testo)); });
        char obiettivo[128];
        std::snprintf(obiettivo, sizeof obiettivo, "%s, %.2f MB, mediana < %.0f ms", p.nome,
                      static_cast<double>(p.testo.size()) / (1024.0 * 1024.0), OBIETTIVO_MS);
        // The median alone decides; the p90 is printed with it.
        verdetti.giudica(obiettivo, bq::mediana_e_p90_ms(tempi), tempi.mediana < OBIETTIVO_MS);
    }
    return verdetti.esito();
}
