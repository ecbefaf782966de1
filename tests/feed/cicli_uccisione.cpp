/*
 * Measures what a listening program loses or repeats when it is killed again and again while new
 * entries keep arriving. A background thread publishes to the stream and records the ID the server
 * gave each entry, while the main thread starts the program, reads its output for a random time,
 * kills it and files each printed line by entry ID. Once publishing has stopped, a last run gets
 * time to catch up, and the recorded IDs are then compared with the lines seen over all runs.
 */
#include "cicli_uccisione.h"

#include "feed/messaggio_surebet.h"
#include "supporto_feed.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <QElapsedTimer>
#include <QProcess>

namespace quillmere::feed::test {

namespace {

using Orologio = std::chrono::steady_clock;

std::string payload(int n) {
    return R"({"id":"sb-)" + std::to_string(n) +
           R"(","sport":"Calcio - Serie A","match":"Roma vs Lazio","mercato":"1X2",)"
           R"("gambe":[{"esito":"1","bookmaker":"snai","quota":2.1},)"
           R"({"esito":"2","bookmaker":"sisal","quota":2.1}]})";
}

// Entries published at a steady pace until told to stop.
class Pubblicatore final {
public:
    Pubblicatore(const std::string& url, int al_secondo)
        : thread_([this, url, al_secondo] { ciclo(url, al_secondo); }) {}
    ~Pubblicatore() { ferma(); }

    void ferma() {
        fine_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    std::vector<std::string> ids() const {
        const std::lock_guard lock(mutex_);
        return ids_;
    }

private:
    // Connects from the publishing thread itself, so the client is used by that thread alone.
    void ciclo(const std::string& url, int al_secondo) {
        auto client = apri_client(url);
        // At 300 entries a second the step is 3333 µs. The rate must be above zero, since it is
        // the divisor.
        const auto passo = std::chrono::microseconds(1'000'000 / al_secondo);
        const auto inizio = Orologio::now();
        for (int n = 0; !fine_; ++n) {
            // Each deadline counts from the start, not from the previous send, so a slow publish
            // is made up for and the average pace holds.
            std::this_thread::sleep_until(inizio + passo * n);
            // Published before the lock is taken, so ids() never waits for the server.
            const std::string id = pubblica(*client, payload(n));
            const std::lock_guard lock(mutex_);
            ids_.push_back(id);
        }
    }

    mutable std::mutex mutex_;
    std::vector<std::string> ids_;
    std::atomic<bool> fine_{false};
    // Declared last: the thread starts in the constructor and at once uses the members above,
    // which must already be initialised.
    std::thread thread_;
};

// Every line shown, by entry: the catch-up flag of each showing, in order.
using Visti = std::map<std::string, std::vector<bool>>;

// Lines that do not decode or lack either field are skipped and not counted. Calls must follow the
// order of the runs, because the flags of an entry are stored in the order shown.
void raccogli(const QByteArray& uscita, Visti& visti, std::size_t& righe) {
    for (const QByteArray& riga : uscita.split('\n')) {
        const auto d = decodifica_payload(riga.toStdString());
        if (!d || !d.messaggio->contains("id") || !d.messaggio->contains("recupero")) {
            continue;
        }
        visti[d.messaggio->at("id").get<std::string>()].push_back(
            d.messaggio->at("recupero").get<bool>());
        ++righe;
    }
}

// Reads what the process prints until `basta` or `limite_ms`; returns what it read.
QByteArray leggi_fino(QProcess& p, int limite_ms,
                      const std::function<bool(const QByteArray&)>& basta) {
    QByteArray uscita;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < limite_ms && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(20);
        uscita += p.readAllStandardOutput();
        // The test sees all the text read so far, so a marker split over two reads is still found.
        if (basta && basta(uscita)) {
            break;
        }
    }
    return uscita;
}

} // namespace

int cicli_richiesti(int predefiniti) {
    if (const char* v = std::getenv("QUILLMERE_CICLI_UCCISIONE"); v != nullptr && *v != '\0') {
        // Text that is not a number gives 0 from atoi and so becomes 1 cycle, as do negative
        // values.
        return std::max(1, std::atoi(v));
    }
    return predefiniti;
}

EsitoCicli esegui_cicli_uccisione(const quillmere::test::ServerRedisTest& server,
                                  const QString& programma, const QStringList& argomenti, int cicli,
                                  int al_secondo) {
    EsitoCicli esito;
    esito.cicli = cicli;
    Visti visti;
    // The fixed seed gives the same series of waits, from 150 to 900 ms, in each call.
    std::mt19937 caso(12345);
    std::uniform_int_distribution<int> attesa_ms(150, 900);
    Pubblicatore pubblicatore(server.url(), al_secondo);
    for (int ciclo = 0; ciclo < cicli; ++ciclo) {
        QProcess p;
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(programma, argomenti);
        if (!p.waitForStarted(10000)) {
            // Leaves pubblicate at 0 and codice_finale at -1; the publisher's destructor stops its
            // thread.
            return esito;
        }
        QByteArray uscita = leggi_fino(p, attesa_ms(caso), {});
        ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
        p.waitForFinished(10000);
        // Lines written just before the kill may still be in the pipe. Without this read, an entry
        // that was shown could count as lost.
        uscita += p.readAllStandardOutput();
        raccogli(uscita, visti, esito.righe);
    }
    // Must come before ids() is read: only then is the list final and its last element the entry
    // that the last run has to reach.
    pubblicatore.ferma();
    const std::vector<std::string> ids = pubblicatore.ids();
    esito.pubblicate = ids.size();
    esito.ultima_pubblicata = ids.empty() ? std::string() : ids.back();

    // The last run: everything not shown yet must come.
    QProcess p;
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(programma, argomenti);
    p.waitForStarted(10000);
    std::size_t righe_ultimo = 0;
    // The closing quote keeps an ID such as 5-1 from matching 5-10. The program must print the
    // field without a space after the colon.
    const QByteArray ultima =
        QByteArray("\"id\":\"") + QByteArray::fromStdString(esito.ultima_pubblicata) + "\"";
    QByteArray uscita = leggi_fino(p, 60000, [&](const QByteArray& finora) {
        // The newline check makes sure the line with the last entry has arrived whole.
        return finora.contains(ultima) && finora.endsWith('\n');
    });
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    p.waitForFinished(15000);
    uscita += p.readAllStandardOutput();
    esito.codice_finale = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    raccogli(uscita, visti, righe_ultimo);
    esito.righe += righe_ultimo;

    for (const std::string& id : ids) {
        const auto it = visti.find(id);
        if (it == visti.end()) {
            ++esito.perse;
            continue;
        }
        if (it->second.size() > 1) {
            ++esito.doppie;
            // Starts at 1 because the first showing is no repeat, whatever its flag. Flags false,
            // true, false add one to doppie and one to doppie_non_recupero.
            for (std::size_t k = 1; k < it->second.size(); ++k) {
                esito.doppie_non_recupero += it->second[k] ? 0 : 1;
            }
        }
    }
    return esito;
}

} // namespace quillmere::feed::test
