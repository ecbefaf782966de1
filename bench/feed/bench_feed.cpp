// Delivery latency from XADD to the signal on the receiving thread, and a burst, with the
// cursor on disk while a parallel writer keeps the disk busy with fsyncs. Each goal is judged
// against the raw PING round trip measured in the same run, under the same load: for the
// latency, one PING per entry at the same pace (the PINGs in a row before it are printed too). The
// receiving thread confirms each entry, as the board does, so the cursor writes are real.
// `--rapido` shortens the paced run. Exits 1 when a goal is missed.
#include "feed/client_redis.h"
#include "feed/redis_listener_thread.h"
#include "feed/redis_subscriber.h"
#include "support/server_redis_test.h"
#include "verdetti.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using namespace quillmere;
using Orologio = std::chrono::steady_clock;

int g_voci_ritmate = 10'000;
quillmere::bench::Verdetti g_verdetti;

// Keeps the disk busy while it lives: small writes, each forced to disk.
class DiscoOccupato final {
public:
    explicit DiscoOccupato(const std::filesystem::path& cartella)
        : file_(cartella / "disco_occupato.bin")
        , thread_([this] { ciclo(); }) {}
    ~DiscoOccupato() {
        fine_ = true;
        thread_.join();
        std::error_code e;
        std::filesystem::remove(file_, e);
    }
    long fsync_fatte() const { return fsync_.load(); }

private:
    void ciclo() {
        const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            return;
        }
        const std::string blocco(16 * 1024, 'x');
        while (!fine_) {
            if (::write(fd, blocco.data(), blocco.size()) < 0 || ::fsync(fd) != 0) {
                break;
            }
            ++fsync_;
            if (::lseek(fd, 0, SEEK_CUR) > 64 * 1024 * 1024) {
                ::ftruncate(fd, 0);
                ::lseek(fd, 0, SEEK_SET);
            }
        }
        ::close(fd);
    }

    std::filesystem::path file_;
    std::atomic<bool> fine_{false};
    std::atomic<long> fsync_{0};
    std::thread thread_;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

double micro(Orologio::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

struct Banco {
    explicit Banco(const QString& radice = {})
        : dir(radice.isEmpty() ? QDir::tempPath() + QStringLiteral("/bench_feed-XXXXXX")
                               : radice + QStringLiteral("/bench_feed-XXXXXX")) {
        client = feed::ClientRedis::apri(*feed::analizza_url_redis(server.url()), {});
    }

    QTemporaryDir dir;
    test::ServerRedisTest server;
    std::unique_ptr<feed::ClientRedis> client;

    std::pair<double, double> ping() {
        std::vector<double> tempi;
        for (int i = 0; i < 2000; ++i) {
            const auto t0 = Orologio::now();
            client->comando({"PING"});
            tempi.push_back(micro(Orologio::now() - t0));
        }
        return {percentile(tempi, 0.5), percentile(tempi, 0.99)};
    }

    std::unique_ptr<feed::RedisSubscriber> subscriber() {
        feed::RedisSubscriber::Impostazioni i;
        const std::filesystem::path base(dir.path().toStdString());
        i.percorsi = feed::PercorsiCursore{base / "Quillmere" / feed::NOME_FILE_CURSORE,
                                           base / "temp" / feed::NOME_FILE_CURSORE, std::nullopt,
                                           std::nullopt};
        i.log = [](std::string_view) {
        };
        std::filesystem::create_directories(i.percorsi.primario.parent_path());
        std::ofstream(i.percorsi.primario) << "0-0";
        auto s = std::make_unique<feed::RedisSubscriber>(std::move(i));
        s->configura_redis_url(server.url());
        return s;
    }
};

// Runs the listener thread and the publisher `pubblica` together; returns each entry's arrival
// time on this thread, indexed by the number in its payload.
std::vector<Orologio::time_point> esegui(Banco& banco, int voci,
                                         const std::function<void(feed::ClientRedis&)>& pubblica) {
    auto subscriber = banco.subscriber();
    feed::ThreadAscoltoRedis thread(*subscriber, nullptr, 5000);
    std::vector<Orologio::time_point> arrivi(static_cast<std::size_t>(voci));
    int ricevute = 0;
    QObject::connect(&thread, &feed::ThreadAscoltoRedis::nuova_surebet,
                     [&](const feed::Surebet& m, const QString& id, bool) {
                         const auto adesso = Orologio::now();
                         const int n = m.at("n").get<int>();
                         arrivi[static_cast<std::size_t>(n)] = adesso;
                         thread.conferma_gestita(id);
                         if (++ricevute == voci) {
                             thread.richiedi_arresto();
                             thread.forza_arresto();
                         }
                     });
    std::thread pubblicatore;
    QObject::connect(
        &thread, &feed::ThreadAscoltoRedis::stato_connessione, [&](bool connesso, const QString&) {
            if (connesso && !pubblicatore.joinable()) {
                pubblicatore = std::thread([&] {
                    // Leaves the listener time to issue its first read.
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    auto c =
                        feed::ClientRedis::apri(*feed::analizza_url_redis(banco.server.url()), {});
                    pubblica(*c);
                });
            }
        });
    QObject::connect(&thread, &feed::ThreadAscoltoRedis::finished, qApp, &QCoreApplication::quit);
    thread.start();
    QCoreApplication::exec();
    if (pubblicatore.joinable()) {
        pubblicatore.join();
    }
    thread.wait(-1);
    return arrivi;
}

std::string payload(int n) {
    return R"({"id":"sb_)" + std::to_string(n) + R"(","n":)" + std::to_string(n) +
           R"(,"sport":"Calcio - Serie A","match":"Inter vs Milan","mercato":"1X2","gambe":[{"esito":"1","bookmaker":"snai","quota":2.6},{"esito":"X","bookmaker":"sisal","quota":3.5},{"esito":"2","bookmaker":"goldbet","quota":3.4}]})";
}

std::string cifra(const char* formato, double a, double b, double c = 0.0) {
    char t[192];
    std::snprintf(t, sizeof t, formato, a, b, c);
    return t;
}

void giudica(benchmark::State& state, bool raggiunto, const std::string& obiettivo,
             const std::string& dove, const std::string& figura) {
    g_verdetti.giudica(obiettivo + ", " + dove, figura, raggiunto);
    state.SetLabel("obiettivo " + obiettivo + (raggiunto ? ": raggiunto" : ": MANCATO"));
}

// range(0): 1 puts the cursor on a memory file system, to show what the disk costs.
void BM_LatenzaXaddSegnale(benchmark::State& state) {
    const bool in_memoria = state.range(0) == 1;
    if (in_memoria && !QDir(QStringLiteral("/dev/shm")).exists()) {
        g_verdetti.non_eseguito("p99 <= ping p99 + 2 ms, cursore in /dev/shm", "nessun /dev/shm");
        state.SkipWithError("nessun /dev/shm");
        return;
    }
    Banco banco(in_memoria ? QStringLiteral("/dev/shm") : QString());
    const int voci = g_voci_ritmate;
    for (auto _ : state) {
        // The disk is busy for the whole run, PING included: both sides see the same machine.
        DiscoOccupato disco(QDir::tempPath().toStdString());
        const auto [ping50_prima, ping99_prima] = banco.ping();
        std::vector<Orologio::time_point> inviati(static_cast<std::size_t>(voci));
        // The reference round trip is taken at the same pace and in the same seconds as the
        // entries: a PING on each tick, just before its XADD.
        std::vector<double> ping_ritmati(static_cast<std::size_t>(voci));
        const auto arrivi = esegui(banco, voci, [&](feed::ClientRedis& c) {
            const auto inizio = Orologio::now();
            for (int i = 0; i < voci; ++i) {
                std::this_thread::sleep_until(inizio + std::chrono::microseconds(5000) * i);
                const auto t0 = Orologio::now();
                c.comando({"PING"});
                ping_ritmati[static_cast<std::size_t>(i)] = micro(Orologio::now() - t0);
                inviati[static_cast<std::size_t>(i)] = Orologio::now();
                c.comando({"XADD", feed::NOME_STREAM, "*", "payload", payload(i)});
            }
        });
        const double ping50 = percentile(ping_ritmati, 0.5);
        const double ping99 = percentile(ping_ritmati, 0.99);
        std::vector<double> latenze;
        for (int i = 0; i < voci; ++i) {
            latenze.push_back(
                micro(arrivi[static_cast<std::size_t>(i)] - inviati[static_cast<std::size_t>(i)]));
        }
        const double p50 = percentile(latenze, 0.5);
        const double p99 = percentile(latenze, 0.99);
        state.counters["voci"] = voci;
        state.counters["p50_us"] = p50;
        state.counters["p99_us"] = p99;
        state.counters["ping_p50_us"] = ping50;
        state.counters["ping_p99_us"] = ping99;
        state.counters["ping_di_fila_p99_us"] = ping99_prima;
        state.counters["ping_di_fila_p50_us"] = ping50_prima;
        state.counters["p99_oltre_ping_p99_us"] = p99 - ping99;
        state.counters["fsync_parallele"] = static_cast<double>(disco.fsync_fatte());
        giudica(state, p99 - ping99 <= 2000, "p99 <= ping p99 + 2 ms",
                in_memoria ? "cursore in /dev/shm, disco occupato"
                           : "cursore su disco, disco occupato",
                cifra("p99 %.2f ms, ping p99 %.3f ms (p50 %.2f ms)", p99 / 1000, ping99 / 1000,
                      p50 / 1000));
    }
}

void BM_RaffichaConCursore(benchmark::State& state) {
    Banco banco;
    const int voci = 10'000;
    for (auto _ : state) {
        DiscoOccupato disco(QDir::tempPath().toStdString());
        const auto [ping50, ping99] = banco.ping();
        Orologio::time_point inizio;
        const auto arrivi = esegui(banco, voci, [&](feed::ClientRedis& c) {
            inizio = Orologio::now();
            for (int i = 0; i < voci; i += 100) {
                std::vector<std::vector<std::string>> lotto;
                for (int k = i; k < std::min(voci, i + 100); ++k) {
                    lotto.push_back({"XADD", feed::NOME_STREAM, "*", "payload", payload(k)});
                }
                c.pipeline(lotto);
            }
        });
        const auto fine = *std::max_element(arrivi.begin(), arrivi.end());
        const double secondi = std::chrono::duration<double>(fine - inizio).count();
        const double al_secondo = voci / secondi;
        state.counters["voci"] = voci;
        state.counters["voci_al_s"] = al_secondo;
        state.counters["ping_p50_us"] = ping50;
        state.counters["ping_p99_us"] = ping99;
        state.counters["fsync_parallele"] = static_cast<double>(disco.fsync_fatte());
        giudica(state, al_secondo >= 5000, ">= 5000 voci/s",
                "raffica, cursore su disco, disco occupato",
                cifra("%.0f voci/s (%.0f voci)", al_secondo, voci));
    }
}

BENCHMARK(BM_LatenzaXaddSegnale)
    ->ArgName("cursore_in_memoria")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RaffichaConCursore)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> argomenti;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rapido") == 0) {
            g_voci_ritmate = 1'000;
        } else {
            argomenti.push_back(argv[i]);
        }
    }
    int n = static_cast<int>(argomenti.size());
    QCoreApplication app(n, argomenti.data());
    benchmark::Initialize(&n, argomenti.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_verdetti.esito();
}
