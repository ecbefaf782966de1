// Fixture matching of one session against a busy day of a feed, and the similarity of team
// names against the reference sequence matcher run through python3 on the same pairs.
#include "settlement/abbina_fixture.h"
#include "settlement/gestalt.h"
#include "settlement/vornic_esiti.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QProcess>
#include <QTemporaryFile>

namespace st = quillmere::settlement;

namespace {

constexpr int RIGHE_GIORNO = 5000;
constexpr double OBIETTIVO_MS_SESSIONE = 5.0;
constexpr double OBIETTIVO_RAPPORTO = 30.0;

const char* SILLABE[] = {"ka", "vel",  "bor", "dri", "mo", "san", "tu", "ler", "gra", "no",
                         "vi", "ster", "pol", "ri",  "an", "cas", "te", "lu",  "mer", "zo"};
const char* PREFISSI[] = {"FC ", "", "", "Sporting ", "Dinamo ", "Real ", "AC ", "", "Union "};
const char* ACCENTATI[] = {"é", "ö", "ç", "ñ", "ø", "ş", ""};

std::string nome_casuale(std::mt19937& g) {
    std::string r = PREFISSI[g() % std::size(PREFISSI)];
    const int n = 2 + static_cast<int>(g() % 3);
    std::string parola;
    for (int k = 0; k < n; ++k) {
        parola += SILLABE[g() % std::size(SILLABE)];
    }
    parola[0] = static_cast<char>(parola[0] - 'a' + 'A');
    if (g() % 10 == 0) {
        parola += ACCENTATI[g() % std::size(ACCENTATI)];
    }
    r += parola;
    if (g() % 3 == 0) {
        std::string seconda;
        for (int k = 0; k < 2; ++k) {
            seconda += SILLABE[g() % std::size(SILLABE)];
        }
        seconda[0] = static_cast<char>(seconda[0] - 'a' + 'A');
        r += " " + seconda;
    }
    return r;
}

// The same team as another source may write it.
std::string variante(std::mt19937& g, std::string nome) {
    switch (g() % 4) {
    case 0:
        return "FC " + nome;
    case 1:
        return nome + " FC";
    case 2:
        // Drops the last letter when it is plain ASCII.
        return nome.size() > 4 && static_cast<unsigned char>(nome.back()) < 0x80
                   ? nome.substr(0, nome.size() - 1)
                   : nome;
    default:
        return nome + " Calcio";
    }
}

struct Giornata {
    std::string match;
    std::string commence;
    std::vector<st::RigaFixture> righe;
};

Giornata giornata() {
    std::mt19937 g(20261220);
    Giornata d;
    const QDateTime inizio = QDateTime::fromString("2026-07-22T18:00:00Z", Qt::ISODate);
    d.commence = "2026-07-22T18:00:00Z";
    for (int i = 0; i < RIGHE_GIORNO; ++i) {
        st::RigaFixture r;
        r.home = nome_casuale(g);
        r.away = nome_casuale(g);
        r.home_goals = g() % 5;
        r.away_goals = g() % 5;
        const auto k = inizio.addSecs(static_cast<qint64>(g() % (24 * 3600)) - 12 * 3600);
        r.kickoff = k.toOffsetFromUtc(7200).toString(Qt::ISODate).toStdString();
        r.fixture_id = i;
        r.fonte = "diretta";
        d.righe.push_back(std::move(r));
    }
    // The session's fixture, spelled by another source and listed the other way round.
    const auto& bersaglio = d.righe[RIGHE_GIORNO * 3 / 4];
    d.match = variante(g, bersaglio.away) + " vs " + variante(g, bersaglio.home);
    return d;
}

std::vector<std::pair<std::string, std::string>> coppie() {
    std::mt19937 g(7);
    std::vector<std::pair<std::string, std::string>> r;
    for (int i = 0; i < 4000; ++i) {
        const std::string a = nome_casuale(g);
        r.emplace_back(a, i % 2 ? variante(g, a) : nome_casuale(g));
    }
    return r;
}

const Giornata& GIORNATA() {
    static const Giornata d = giornata();
    return d;
}

const std::vector<std::pair<std::string, std::string>>& COPPIE() {
    static const auto c = coppie();
    return c;
}

void BM_AbbinaFixture5000Righe(benchmark::State& stato) {
    const auto& d = GIORNATA();
    for (auto _ : stato) {
        auto m = st::abbina_fixture(d.match, d.commence, d.righe);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_AbbinaFixture5000Righe)->Unit(benchmark::kMillisecond);

void BM_Similarita(benchmark::State& stato) {
    const auto& c = COPPIE();
    for (auto _ : stato) {
        for (const auto& [a, b] : c) {
            benchmark::DoNotOptimize(st::similarita(a, b));
        }
    }
    stato.SetItemsProcessed(static_cast<int64_t>(stato.iterations() * c.size()));
}
BENCHMARK(BM_Similarita)->Unit(benchmark::kMicrosecond);

// The two parts of the similarity: normalising the names, comparing normalised names.
void BM_NormalizzaNome(benchmark::State& stato) {
    const auto& c = COPPIE();
    for (auto _ : stato) {
        for (const auto& [a, b] : c) {
            benchmark::DoNotOptimize(st::normalizza_nome(a));
            benchmark::DoNotOptimize(st::normalizza_nome(b));
        }
    }
    stato.SetItemsProcessed(static_cast<int64_t>(stato.iterations() * c.size()));
}
BENCHMARK(BM_NormalizzaNome)->Unit(benchmark::kMicrosecond);

void BM_SimilaritaNormalizzati(benchmark::State& stato) {
    std::vector<std::pair<std::string, std::string>> normalizzati;
    for (const auto& [a, b] : COPPIE()) {
        normalizzati.emplace_back(st::normalizza_nome(a), st::normalizza_nome(b));
    }
    for (auto _ : stato) {
        for (const auto& [a, b] : normalizzati) {
            benchmark::DoNotOptimize(st::similarita_normalizzati(a, b));
        }
    }
    stato.SetItemsProcessed(static_cast<int64_t>(stato.iterations() * normalizzati.size()));
}
BENCHMARK(BM_SimilaritaNormalizzati)->Unit(benchmark::kMicrosecond);

template <class F> double nanosecondi_minimi(int ripetizioni, F&& f) {
    double migliore = 0.0;
    for (int k = 0; k < ripetizioni; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const double ns =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        migliore = k == 0 ? ns : std::min(migliore, ns);
    }
    return migliore;
}

// Time per pair of the reference matcher on the same pairs, or a negative value.
double riferimento_python_ns(const std::vector<std::pair<std::string, std::string>>& c) {
    QTemporaryFile file;
    if (!file.open()) {
        return -1.0;
    }
    for (const auto& [a, b] : c) {
        const std::string riga = nlohmann::json::array({a, b}).dump() + "\n";
        file.write(riga.data(), static_cast<qint64>(riga.size()));
    }
    file.flush();
    const char* script = "import sys, json, time\n"
                         "from difflib import SequenceMatcher\n"
                         "p = [json.loads(l) for l in open(sys.argv[1], encoding='utf-8')]\n"
                         "best = None\n"
                         "for _ in range(5):\n"
                         "    t = time.perf_counter()\n"
                         "    for a, b in p:\n"
                         "        SequenceMatcher(None, a, b).ratio()\n"
                         "    d = time.perf_counter() - t\n"
                         "    best = d if best is None else min(best, d)\n"
                         "print(best / len(p) * 1e9)\n";
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(script), file.fileName()});
    if (!python.waitForStarted(10000) || !python.waitForFinished(120000) ||
        python.exitCode() != 0) {
        return -1.0;
    }
    bool ok = false;
    const double ns = python.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? ns : -1.0;
}

void riepilogo() {
    const auto& d = GIORNATA();
    const auto m = st::abbina_fixture(d.match, d.commence, d.righe);
    const double ms =
        nanosecondi_minimi(
            20,
            [&] { benchmark::DoNotOptimize(st::abbina_fixture(d.match, d.commence, d.righe)); }) /
        1e6;
    std::printf("\nabbina_fixture, %d righe: %.3f ms per sessione (obiettivo < %.0f ms) %s; "
                "abbinata %s con confidenza %.3f\n",
                RIGHE_GIORNO, ms, OBIETTIVO_MS_SESSIONE,
                ms < OBIETTIVO_MS_SESSIONE ? "raggiunto" : "NON RAGGIUNTO",
                m ? "la fixture attesa" : "nessuna fixture", m ? m->confidenza : 0.0);

    const auto& c = COPPIE();
    const double ns_sim = nanosecondi_minimi(10,
                                             [&] {
                                                 for (const auto& [a, b] : c) {
                                                     benchmark::DoNotOptimize(st::similarita(a, b));
                                                 }
                                             }) /
                          static_cast<double>(c.size());
    std::vector<std::pair<std::u32string, std::u32string>> codici;
    for (const auto& [a, b] : c) {
        const auto ua = QString::fromStdString(a).toUcs4();
        const auto ub = QString::fromStdString(b).toUcs4();
        codici.emplace_back(std::u32string(ua.begin(), ua.end()),
                            std::u32string(ub.begin(), ub.end()));
    }
    const double ns_gestalt =
        nanosecondi_minimi(10,
                           [&] {
                               for (const auto& [a, b] : codici) {
                                   benchmark::DoNotOptimize(st::rapporto_gestalt(a, b));
                               }
                           }) /
        static_cast<double>(c.size());
    const double ns_py = riferimento_python_ns(c);
    std::printf("similarita: %.0f ns per coppia (solo rapporto gestalt: %.0f ns), %zu coppie\n",
                ns_sim, ns_gestalt, c.size());
    if (ns_py <= 0) {
        std::printf("riferimento python3 non disponibile: rapporto non misurato "
                    "(obiettivo >= %.0fx)\n",
                    OBIETTIVO_RAPPORTO);
        return;
    }
    const double volte = ns_py / ns_sim;
    std::printf("riferimento python3 difflib: %.0f ns per coppia; similarita %.1fx piu' veloce "
                "(obiettivo >= %.0fx) %s; rapporto gestalt %.1fx\n",
                ns_py, volte, OBIETTIVO_RAPPORTO,
                volte >= OBIETTIVO_RAPPORTO ? "raggiunto" : "NON RAGGIUNTO", ns_py / ns_gestalt);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    riepilogo();
    return 0;
}
