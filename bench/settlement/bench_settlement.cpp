// Fixture matching of one session against a busy day of a feed, and the similarity of team
// names against the reference sequence matcher run through python3 on the same pairs.
#include "settlement/abbina_fixture.h"
#include "settlement/memoria_nomi.h"
#include "settlement/vornic_esiti.h"
#include "statistiche.h"
#include "verdetti.h"

#include <benchmark/benchmark.h>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
namespace bq = quillmere::bench;

namespace {

// Generates team names and fixtures from fixed seeds, benchmarks matching and similarity on them,
// then judges correctness as well as speed. Data and pairs are built once and shared, so
// benchmarks and verdicts work on the same input. The matching that uses a memory of names is
// compared with the one without it. The similarity is compared bit for bit with a Python script
// that receives the same normalised names through a temporary file. A speed verdict is given only
// if its reference could be obtained, and for the matching only if the answers agree.
constexpr int RIGHE_GIORNO = 5000;
// The label in giudica_abbinamento() spells out "2 ms", so a new goal has to be changed there too.
constexpr double OBIETTIVO_MS_SESSIONE = 2.0;
// Written as "30x" in the label of giudica_similarita(), which has to follow a change here.
constexpr double OBIETTIVO_RAPPORTO = 30.0;

// Each syllable starts with a lower-case ASCII letter, which the capitalisation in nome_casuale()
// depends on.
const char* SILLABE[] = {"ka", "vel",  "bor", "dri", "mo", "san", "tu", "ler", "gra", "no",
                         "vi", "ster", "pol", "ri",  "an", "cas", "te", "lu",  "mer", "zo"};
// Three of the nine entries are empty, so about one name in three has no prefix.
const char* PREFISSI[] = {"FC ", "", "", "Sporting ", "Dinamo ", "Real ", "AC ", "", "Union "};
// Endings of more than one byte in UTF-8, plus an empty one. They give the normalisation something
// other than plain ASCII to work on.
const char* ACCENTATI[] = {"é", "ö", "ç", "ñ", "ø", "ş", ""};

// Gives an optional prefix, a word of two to four syllables and, one time in three, a second word
// of two. The names depend on the exact sequence of draws: adding or removing a call to g()
// changes every name after it.
std::string nome_casuale(std::mt19937& g) {
    std::string r = PREFISSI[g() % std::size(PREFISSI)];
    const int n = 2 + static_cast<int>(g() % 3);
    std::string parola;
    for (int k = 0; k < n; ++k) {
        parola += SILLABE[g() % std::size(SILLABE)];
    }
    // Works on a single byte, so it must act on the syllables before an accented ending is added;
    // their first byte is always ASCII.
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
    // Four equally likely spellings. "Dinamo Kavel" can become "FC Dinamo Kavel", "Dinamo Kavel
    // FC", "Dinamo Kave" or "Dinamo Kavel Calcio". In the shortening case the check on the last
    // byte avoids cutting a UTF-8 character in half, and names of four bytes or fewer stay as they
    // are.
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

// The session to look for, as a match text and a start time, together with the feed rows to
// search.
struct Giornata {
    std::string match;
    std::string commence;
    std::vector<st::RigaFixture> righe;
};

// The rows come from a fixed seed, so each run searches the same day.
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
        // Spreads the kick-offs from 12 hours before the session's start to one second less than
        // 12 hours after it.
        const auto k = inizio.addSecs(static_cast<qint64>(g() % (24 * 3600)) - 12 * 3600);
        // The same instant written with a +02:00 offset: 18:00Z becomes 20:00+02:00. The session's
        // own time is in UTC, so the two cannot be compared as text.
        r.kickoff = k.toOffsetFromUtc(7200).toString(Qt::ISODate).toStdString();
        r.fixture_id = i;
        r.fonte = "diretta";
        d.righe.push_back(std::move(r));
    }
    // The session's fixture, spelled by another source and listed the other way round.
    const auto& bersaglio = d.righe[RIGHE_GIORNO * 3 / 4];
    // Away comes first and each name is respelled on its own, so neither an exact comparison nor a
    // fixed home and away order would find row 3750.
    d.match = variante(g, bersaglio.away) + " vs " + variante(g, bersaglio.home);
    return d;
}

std::vector<std::pair<std::string, std::string>> coppie() {
    std::mt19937 g(7);
    std::vector<std::pair<std::string, std::string>> r;
    for (int i = 0; i < 4000; ++i) {
        const std::string a = nome_casuale(g);
        // Odd pairs hold a name and its variant, even ones two independent names: 2000 similar and
        // 2000 mostly unrelated pairs, so quick exits and full comparisons are both exercised.
        r.emplace_back(a, i % 2 ? variante(g, a) : nome_casuale(g));
    }
    return r;
}

// Built at first use and then shared. Callers take the reference before their timed loop, which
// keeps the generation out of the figures.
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

// The sessions of a run share one memory of the rows' prepared names.
void BM_AbbinaFixture5000RigheConMemoria(benchmark::State& stato) {
    const auto& d = GIORNATA();
    // Lives outside the loop, so the first iteration fills it and the later ones find the names
    // prepared.
    st::MemoriaNomi memoria;
    for (auto _ : stato) {
        auto m = st::abbina_fixture(d.match, d.commence, d.righe, memoria);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_AbbinaFixture5000RigheConMemoria)->Unit(benchmark::kMillisecond);

void BM_Similarita(benchmark::State& stato) {
    const auto& c = COPPIE();
    for (auto _ : stato) {
        for (const auto& [a, b] : c) {
            benchmark::DoNotOptimize(st::similarita(a, b));
        }
    }
    // One item is a pair, so the rate reads as comparisons per second.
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
    // An item is still a pair, which here means two normalisations.
    stato.SetItemsProcessed(static_cast<int64_t>(stato.iterations() * c.size()));
}
BENCHMARK(BM_NormalizzaNome)->Unit(benchmark::kMicrosecond);

void BM_SimilaritaNormalizzati(benchmark::State& stato) {
    std::vector<std::pair<std::string, std::string>> normalizzati;
    // Names are normalised before the loop, so that the timing covers the comparison alone.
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

// The reference: the same rules as `similarita_normalizzati`, then difflib's ratio, on the same
// normalised names. Prints every pair's value (repr round-trips the double exactly), then the
// median time per pair of RIPETIZIONI runs.
const char* SCRIPT_RIFERIMENTO = R"(import sys, json, time
from difflib import SequenceMatcher
def parole(t):
    r = []
    for w in t.split(' '):
        if w and w not in r:
            r.append(w)
    return r
def simile(a, b):
    if not a or not b:
        return 0.0
    if a == b:
        return 1.0
    if a in b or b in a:
        return 0.92
    pa, pb = parole(a)[:3], parole(b)[:3]
    if min(len(pa), len(pb)) <= 2:
        piccolo, altro = (pa, b) if len(pa) <= 2 else (pb, a)
        if any(w != '2' and w in altro.split(' ') for w in piccolo):
            return 0.9
    return SequenceMatcher(None, a, b).ratio()
p = [json.loads(l) for l in open(sys.argv[1], encoding='utf-8')]
for a, b in p:
    print(repr(simile(a, b)))
tempi = []
for _ in range(int(sys.argv[2])):
    t = time.perf_counter()
    for a, b in p:
        simile(a, b)
    tempi.append((time.perf_counter() - t) / len(p) * 1e9)
tempi.sort()
print('TEMPO', tempi[(len(tempi) + 1) // 2 - 1], tempi[-(-9 * len(tempi) // 10) - 1])
)";

// A non-empty errore means that the other fields must not be used. The negative times mark a
// measurement that never arrived.
struct Riferimento {
    std::vector<double> valori;
    double mediana_ns = -1.0;
    double p90_ns = -1.0;
    std::string errore;
};

// Writes the pairs to a temporary file, runs the script on it and reads back one value per pair
// plus a timing line. It does not throw on failure: the reason is left in errore and the caller
// decides.
Riferimento riferimento_python(const std::vector<std::pair<std::string, std::string>>& c) {
    Riferimento r;
    QTemporaryFile file;
    if (!file.open()) {
        r.errore = "file temporaneo non creato";
        return r;
    }
    for (const auto& [a, b] : c) {
        // One JSON array per line, which the script parses line by line. JSON escapes quotes and
        // line breaks, so a name cannot break the format.
        const std::string riga = nlohmann::json::array({a, b}).dump() + "\n";
        file.write(riga.data(), static_cast<qint64>(riga.size()));
    }
    // Python opens the file by name, so buffered data has to reach it before the process starts.
    file.flush();
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(SCRIPT_RIFERIMENTO), file.fileName(),
                  QString::number(bq::RIPETIZIONI_MINIME)});
    // Ten seconds to start and ten minutes to finish. An exception in the script gives a non-zero
    // exit code and ends here too.
    if (!python.waitForStarted(10000) || !python.waitForFinished(600000) ||
        python.exitCode() != 0) {
        r.errore = "python3 non eseguito";
        return r;
    }
    for (const QByteArray& riga : python.readAllStandardOutput().split('\n')) {
        if (riga.startsWith("TEMPO ")) {
            const auto parti = riga.split(' ');
            // Nanoseconds per pair, already chosen by the script from its sorted runs: with 20
            // runs it takes positions 9 and 17, counted from zero, as median and p90.
            r.mediana_ns = parti.value(1).toDouble();
            r.p90_ns = parti.value(2).toDouble();
        } else if (!riga.isEmpty()) {
            // strtod recovers the exact double from Python's repr, which the later comparison of
            // bits depends on.
            r.valori.push_back(std::strtod(riga.constData(), nullptr));
        }
    }
    // The values are matched to the pairs by position, so a missing or extra line would make the
    // comparison meaningless. A time that is absent or not positive is rejected because it feeds
    // the ratio.
    if (r.valori.size() != c.size() || r.mediana_ns <= 0) {
        r.errore = "risposta di python3 incompleta";
    }
    return r;
}

// The format may use up to three conversions, all for doubles; arguments beyond those it uses are
// ignored. Text over 255 characters is cut.
std::string testo(const char* formato, double a, double b = 0.0, double c = 0.0) {
    char t[256];
    std::snprintf(t, sizeof t, formato, a, b, c);
    return t;
}

// Two missing matches count as equal, one missing does not. Comparing the bits of the confidence
// accepts no rounding difference, and the JSON form covers what else it exposes.
bool stesso_abbinamento(const std::optional<st::AbbinamentoFixture>& a,
                        const std::optional<st::AbbinamentoFixture>& b) {
    if (!a || !b) {
        return !a && !b;
    }
    return std::bit_cast<std::uint64_t>(a->confidenza) ==
               std::bit_cast<std::uint64_t>(b->confidenza) &&
           a->in_json() == b->in_json();
}

// Timed as a run uses it: one memory of prepared names across its sessions. The answer must
// be the one the search without memory gives, for the session and for every row's own match.
void giudica_abbinamento(bq::Verdetti& verdetti) {
    const auto& d = GIORNATA();
    st::MemoriaNomi memoria;
    // The answer without memory, taken first as the reference for the checks below.
    const auto m = st::abbina_fixture(d.match, d.commence, d.righe);
    // The memory is kept across the repetitions, so the first one pays for preparing the names and
    // the median reflects a memory already filled.
    const auto tempi = bq::misura_ms(bq::RIPETIZIONI_MINIME, [&] {
        benchmark::DoNotOptimize(st::abbina_fixture(d.match, d.commence, d.righe, memoria));
    });
    const std::string obiettivo = "abbina_fixture su " + std::to_string(RIGHE_GIORNO) +
                                  " righe, memoria della run, mediana < 2 ms";
    // A search that misses the expected fixture has no useful time, so the goal is reported as not
    // run instead of judged.
    if (!m) {
        verdetti.non_eseguito(obiettivo, "la fixture attesa non e' stata abbinata");
        return;
    }
    // Checked after the timing, with the memory already in use, so a wrong result caused by reused
    // names would show here.
    int diversi =
        stesso_abbinamento(m, st::abbina_fixture(d.match, d.commence, d.righe, memoria)) ? 0 : 1;
    // Samples one row in fifty: 0, 50, up to 4950, or 100 rows, each searched both ways. Doing
    // this for all 5000 would mean 10000 full searches.
    for (std::size_t i = 0; i < d.righe.size(); i += 50) {
        const std::string match = d.righe[i].home + " - " + d.righe[i].away;
        diversi += stesso_abbinamento(st::abbina_fixture(match, d.commence, d.righe),
                                      st::abbina_fixture(match, d.commence, d.righe, memoria))
                       ? 0
                       : 1;
    }
    // A single difference withholds the speed verdict, because a fast answer that differs is not
    // worth timing.
    if (diversi > 0) {
        verdetti.non_eseguito(obiettivo, std::to_string(diversi) +
                                             " abbinamenti diversi da quelli senza memoria");
        return;
    }
    verdetti.giudica(obiettivo, bq::mediana_e_p90_ms(tempi), tempi.mediana < OBIETTIVO_MS_SESSIONE);
}

void giudica_similarita(bq::Verdetti& verdetti) {
    std::vector<std::pair<std::string, std::string>> normalizzati;
    for (const auto& [a, b] : COPPIE()) {
        normalizzati.emplace_back(st::normalizza_nome(a), st::normalizza_nome(b));
    }
    const double n = static_cast<double>(normalizzati.size());
    const auto tempi = bq::misura_ms(bq::RIPETIZIONI_MINIME, [&] {
        for (const auto& [a, b] : normalizzati) {
            benchmark::DoNotOptimize(st::similarita_normalizzati(a, b));
        }
    });
    const std::string obiettivo = "similarita_normalizzati >= 30x il riferimento python3, mediane";
    // Receives the names already normalised, so both sides compare identical strings and neither
    // time includes the normalisation.
    const Riferimento rif = riferimento_python(normalizzati);
    if (!rif.errore.empty()) {
        verdetti.non_eseguito(obiettivo, rif.errore);
        return;
    }
    int diversi = 0;
    // Indexing rif.valori by the same i is valid because riferimento_python() reports an error
    // when the counts differ.
    for (std::size_t i = 0; i < normalizzati.size(); ++i) {
        const double nostro =
            st::similarita_normalizzati(normalizzati[i].first, normalizzati[i].second);
        if (std::bit_cast<std::uint64_t>(nostro) != std::bit_cast<std::uint64_t>(rif.valori[i])) {
            ++diversi;
        }
    }
    // Equality has its own verdict, and the speed is judged even when some pairs differ.
    verdetti.giudica("similarita_normalizzati identica bit per bit al riferimento",
                     std::to_string(diversi) + " coppie diverse su " +
                         std::to_string(normalizzati.size()),
                     diversi == 0);
    // From milliseconds for the whole list to nanoseconds per pair: a median of 0.4 ms over 4000
    // pairs is 100 ns. A reference of 3000 ns would then give exactly 30, which passes since the
    // goal is inclusive.
    const double ns = tempi.mediana * 1e6 / n;
    const double volte = rif.mediana_ns / ns;
    verdetti.giudica(obiettivo,
                     testo("%.1fx (%.0f ns contro %.0f ns per coppia", volte, ns, rif.mediana_ns) +
                         testo("; p90 %.0f contro %.0f ns)", tempi.p90 * 1e6 / n, rif.p90_ns),
                     volte >= OBIETTIVO_RAPPORTO);
}

} // namespace

int main(int argc, char** argv) {
    // Created before the QProcess that runs Python, which relies on a Qt application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bq::Verdetti verdetti;
    // The two judgements are independent: without python3 the similarity goal is reported as not
    // run, while the matching is still judged.
    giudica_abbinamento(verdetti);
    giudica_similarita(verdetti);
    return verdetti.esito();
}
