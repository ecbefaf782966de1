// Delivery latency from XADD to the signal on the receiving thread, and a burst, with the
// cursor on disk while a parallel writer keeps the disk busy with fsyncs. Each goal is judged
// against the raw PING round trip measured in the same run, under the same load: for the
// latency, one PING per entry at the same pace (the PINGs in a row before it are printed too). The
// receiving thread confirms each entry, as the board does, so the cursor writes are real.
// Beside it, the same run measures how long this machine takes to wake an idle thread: the feed
// path has one such hop more than a PING (the listener hands each entry to the receiving thread),
// so a p99 over the allowance with that hop alone near 2 ms is the scheduler's, not the path's.
// `--rapido` shortens the paced run. Exits 1 when a goal is missed.
#include "feed/client_redis.h"
#include "feed/redis_subscriber.h"
#include "feed/thread_ascolto_redis.h"
#include "support/server_redis_test.h"
#include "verdetti.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <utility>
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

// A plain thread blocked in poll() on a pipe, as the listener and the receiving thread sit between
// entries; `sveglia` writes one byte and each byte's arrival is stamped. Nothing of ours runs on
// the way: what it measures is the machine's wake-up of an idle thread.
class ThreadInattivo final {
public:
    explicit ThreadInattivo(int volte)
        : sveglie_(static_cast<std::size_t>(volte))
        , risvegli_(static_cast<std::size_t>(volte)) {
        if (::pipe2(tubo_, O_CLOEXEC) != 0) {
            tubo_[0] = tubo_[1] = -1;
            return;
        }
        thread_ = std::thread([this] { ascolta(); });
    }
    ~ThreadInattivo() {
        if (tubo_[1] >= 0) {
            ::close(tubo_[1]); // ends the listening thread's read
        }
        if (thread_.joinable()) {
            thread_.join();
        }
        if (tubo_[0] >= 0) {
            ::close(tubo_[0]);
        }
    }
    ThreadInattivo(const ThreadInattivo&) = delete;
    ThreadInattivo& operator=(const ThreadInattivo&) = delete;

    // The `i`-th wake-up; from one thread, in order.
    void sveglia(int i) {
        if (tubo_[1] < 0 || guasto_ || i >= static_cast<int>(sveglie_.size())) {
            return;
        }
        sveglie_[static_cast<std::size_t>(i)] = Orologio::now();
        const char uno = 1;
        if (::write(tubo_[1], &uno, 1) != 1) {
            // The bytes read would no longer match the wake-ups: the rest is not measured.
            sveglie_[static_cast<std::size_t>(i)] = {};
            guasto_ = true;
        }
    }
    // Microseconds from each wake-up to its arrival, once the thread has been stopped.
    std::vector<double> ritardi_us() {
        if (tubo_[1] >= 0) {
            ::close(std::exchange(tubo_[1], -1));
        }
        if (thread_.joinable()) {
            thread_.join();
        }
        std::vector<double> ritardi;
        for (std::size_t i = 0; i < sveglie_.size(); ++i) {
            if (sveglie_[i] != Orologio::time_point{} && risvegli_[i] != Orologio::time_point{}) {
                ritardi.push_back(
                    std::chrono::duration<double, std::micro>(risvegli_[i] - sveglie_[i]).count());
            }
        }
        return ritardi;
    }

private:
    void ascolta() {
        for (std::size_t i = 0; i < risvegli_.size();) {
            pollfd p{tubo_[0], POLLIN, 0};
            if (::poll(&p, 1, -1) < 0) {
                return;
            }
            char byte;
            const ssize_t n = ::read(tubo_[0], &byte, 1);
            if (n <= 0) {
                return;
            }
            risvegli_[i++] = Orologio::now();
        }
    }

    int tubo_[2] = {-1, -1};
    bool guasto_ = false;
    std::vector<Orologio::time_point> sveglie_;
    std::vector<Orologio::time_point> risvegli_;
    std::thread thread_;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::lround(p * static_cast<double>(v.size() - 1)));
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
        // entries: a PING on each tick, just before its XADD, from the publisher's own
        // connection (the same client, transport and server as the listener's). It holds the
        // server's wake-up and the client's, as the path to the listener does; the hop from
        // the listener to the receiving thread is what the allowance is for.
        std::vector<double> ping_ritmati(static_cast<std::size_t>(voci));
        ThreadInattivo inattivo(voci);
        const auto passo = std::chrono::microseconds(5000);
        const auto arrivi = esegui(banco, voci, [&](feed::ClientRedis& c) {
            const auto inizio = Orologio::now();
            for (int i = 0; i < voci; ++i) {
                // Built before the clock starts: only the XADD itself is timed.
                const std::vector<std::string> xadd{"XADD", feed::NOME_STREAM, "*", "payload",
                                                    payload(i)};
                const auto battito = inizio + passo * i;
                std::this_thread::sleep_until(battito);
                const auto t0 = Orologio::now();
                c.comando({"PING"});
                ping_ritmati[static_cast<std::size_t>(i)] = micro(Orologio::now() - t0);
                inviati[static_cast<std::size_t>(i)] = Orologio::now();
                c.comando(xadd);
                // Half a tick later, when the entry has long arrived: the idle thread's turn.
                std::this_thread::sleep_until(battito + passo / 2);
                inattivo.sveglia(i);
            }
        });
        const std::vector<double> risvegli = inattivo.ritardi_us();
        const double risveglio99 = percentile(risvegli, 0.99);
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
        state.counters["risveglio_p50_us"] = percentile(risvegli, 0.5);
        state.counters["risveglio_p99_us"] = risveglio99;
        state.counters["fsync_parallele"] = static_cast<double>(disco.fsync_fatte());
        giudica(state, p99 - ping99 <= 2000, "p99 <= ping p99 + 2 ms",
                in_memoria ? "cursore in /dev/shm, disco occupato"
                           : "cursore su disco, disco occupato",
                cifra("p99 %.2f ms, ping p99 %.3f ms (p50 %.2f ms)", p99 / 1000, ping99 / 1000,
                      p50 / 1000) +
                    cifra("; risveglio di un thread inattivo p99 %.2f ms", risveglio99 / 1000, 0));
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
