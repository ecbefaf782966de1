#include "base/riga_comando.h"
#include "comandi.h"
#include "feed/messaggio_surebet.h"
#include "feed/redis_subscriber.h"
#include "feed/thread_ascolto_redis.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <QCoreApplication>
#include <QTimer>

namespace quillmere::cli {

namespace {

// The signal may land on any thread, not only the one that reads the flag: a lock-free atomic
// is safe in the handler and across threads, volatile sig_atomic_t only on the same thread.
std::atomic<int> g_arresto{0};
// The handler below relies on this: a store that took a lock could deadlock if the signal
// interrupted the lock's holder.
static_assert(std::atomic<int>::is_always_lock_free);

// Only sets the flag. Stopping the thread from here would run code that is not async-signal-safe,
// so the timer in comando_ascolta polls the flag and does it.
void su_segnale(int) {
    g_arresto.store(1, std::memory_order_relaxed);
}

// True once the line has left the program's buffer.
bool riga_json(const nlohmann::ordered_json& j) {
    // Indent -1 keeps the object on a single line, and invalid UTF-8 is replaced instead of making
    // dump throw inside a signal callback.
    const std::string testo =
        j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
    const bool scritta = std::fwrite(testo.data(), 1, testo.size(), stdout) == testo.size();
    // The flush comes first in the condition so that it runs even after a short write. A full disk
    // or closed pipe may show up only here, not in fwrite.
    return std::fflush(stdout) == 0 && scritta;
}

RigaComando riga_comando() {
    RigaComando r("quillmere-cli ascolta", "--redis-url URL [opzioni]",
                  "Segue il flusso delle surebet senza interfaccia: una riga JSON per messaggio e\n"
                  "per stato di connessione su standard output, il log su standard error.");
    r.opzione("--redis-url", "URL",
              "server Redis (anche da QUILLMERE_REDIS_URL, per non mostrarlo\ntra i processi)")
        .opzione("--cursore", "FILE", "file del cursore dello stream (solo questo)")
        .opzione("--blocco-ms", "N", "attesa massima di una lettura, 1-3600000 ms")
        .opzione("--ca", "FILE", "certificati di fiducia per rediss://")
        .nota("Esce con 0 a SIGINT/SIGTERM, 3 se Redis rifiuta le credenziali, 1 se l'ascolto\n"
              "finisce da solo.\n");
    return r;
}

} // namespace

int comando_ascolta(int argc, char** argv) {
    RigaComando r = riga_comando();
    if (const auto fine = r.leggi(argc, argv)) {
        return *fine;
    }
    std::optional<std::string> url = r.valore("--redis-url");
    // The option wins over the environment. An empty --redis-url still counts as given, so the
    // variable does not replace it and the check below refuses it.
    if (const char* da_ambiente = std::getenv("QUILLMERE_REDIS_URL"); !url && da_ambiente) {
        url = da_ambiente;
    }
    const std::optional<std::string> cursore = r.valore("--cursore");
    const std::optional<std::string> ca = r.valore("--ca");
    long long blocco_ms = feed::BLOCCO_MS_PREDEFINITO;
    // The upper bound of 3600000 also keeps the later cast of blocco_ms to int within range.
    if (const auto e = r.intero("--blocco-ms", blocco_ms, 1, 3'600'000)) {
        return *e;
    }
    if (!url || url->empty()) {
        return r.errore("manca --redis-url (o QUILLMERE_REDIS_URL)");
    }

    // Qt keeps references to argc and argv, so these locals are declared before app and outlive
    // it. It gets only a program name, as the real arguments were already read above.
    int argc_qt = 1;
    char nome[] = "quillmere-cli";
    char* argv_qt[] = {nome, nullptr};
    QCoreApplication app(argc_qt, argv_qt);

    feed::RedisSubscriber::Impostazioni impostazioni;
    if (cursore) {
        // Only the file given: the program's own cursor files stay untouched.
        impostazioni.percorsi = feed::PercorsiCursore{std::filesystem::absolute(*cursore),
                                                      std::nullopt, std::nullopt, std::nullopt};
    }
    if (ca) {
        impostazioni.opzioni.file_ca = *ca;
    }
    // Standard output carries the JSON lines only.
    impostazioni.log = [](std::string_view riga) {
        std::fwrite(riga.data(), 1, riga.size(), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    };
    // Declared before the thread that uses it, so it is destroyed after it.
    feed::RedisSubscriber subscriber(std::move(impostazioni));
    subscriber.configura_redis_url(*url);

    feed::ThreadAscoltoRedis thread(subscriber, nullptr, static_cast<int>(blocco_ms));
    bool auth_revocata = false;
    // No receiver object is passed, so Qt runs this lambda directly in the thread that emits the
    // signal. Anything added here must be fit to run there.
    QObject::connect(&thread, &feed::ThreadAscoltoRedis::nuova_surebet,
                     [&thread](const feed::Surebet& m, const QString& id, bool recupero) {
                         nlohmann::ordered_json riga;
                         riga["id"] = id.toStdString();
                         riga["recupero"] = recupero;
                         // A message without a known type name still carries the "tipo" key, with
                         // null as its value, so each message line has the same keys.
                         const auto tipo = feed::nome_tipo(feed::tipo_messaggio(m));
                         riga["tipo"] = tipo ? nlohmann::ordered_json(std::string(*tipo))
                                             : nlohmann::ordered_json(nullptr);
                         riga["chiave"] = feed::chiave_riga(m, id.toStdString());
                         // A line still in a buffer is lost with the process: the entry counts
                         // as handled only once it is out.
                         if (riga_json(riga)) {
                             thread.conferma_gestita(id);
                         } else if (!thread.arresto_richiesto()) {
                             // Reached when output fails while no stop is pending. The entry stays
                             // unconfirmed, and the check keeps the notice from being repeated
                             // once the stop is requested.
                             std::fprintf(stderr, "ascolta: uscita non scrivibile, mi fermo\n");
                             thread.forza_arresto();
                         }
                     });
    QObject::connect(&thread, &feed::ThreadAscoltoRedis::stato_connessione,
                     [](bool connesso, const QString& messaggio) {
                         nlohmann::ordered_json riga;
                         riga["stato"] = messaggio.toStdString();
                         riga["connesso"] = connesso;
                         riga_json(riga);
                     });
    QObject::connect(&thread, &feed::ThreadAscoltoRedis::auth_revocata,
                     [&](const QString&) { auth_revocata = true; });
    // app lives in the main thread, so a finish emitted from the other thread is queued. It is
    // therefore not lost even if the thread ends before app.exec() starts.
    QObject::connect(&thread, &feed::ThreadAscoltoRedis::finished, &app, &QCoreApplication::quit);

    struct sigaction azione {};
    azione.sa_handler = su_segnale;
    sigemptyset(&azione.sa_mask);
    sigaction(SIGINT, &azione, nullptr);
    sigaction(SIGTERM, &azione, nullptr);
    QTimer controllo;
    QObject::connect(&controllo, &QTimer::timeout, [&] {
        // The second condition makes the stop request go out once, not again at every 50 ms tick
        // while the thread winds down.
        if (g_arresto.load(std::memory_order_relaxed) != 0 && !thread.arresto_richiesto()) {
            // Also wakes a read blocked on the server: the exit is prompt.
            thread.forza_arresto();
        }
    });
    controllo.start(50);

    thread.start();
    app.exec();
    // The thread must be over before the cursor is flushed and before auth_revocata is read, since
    // that plain bool may be written from the other thread.
    thread.wait(-1);
    // The lines confirmed after the listening ended are on disk too.
    subscriber.svuota_cursore();
    // Tested before the signal flag, so refused credentials give 3 even if SIGINT arrived as well.
    if (auth_revocata || subscriber.credenziali_rifiutate()) {
        return 3;
    }
    // Only a signal counts as a normal end: a stop forced by unwritable output, with no signal,
    // returns 1.
    return g_arresto.load(std::memory_order_relaxed) != 0 ? 0 : 1;
}

} // namespace quillmere::cli
