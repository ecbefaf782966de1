// A local results service: every result source's paths on one port, in each source's own
// format, for a set of finished matches; tests and the demo point the program at it.
#include "base/riga_comando.h"
#include "partite_sim.h"
#include "servizio_risultati.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace quillmere;

// The signal may land on any thread, not only the one that reads the flag: a lock-free atomic
// is safe in the handler and across threads, volatile sig_atomic_t only on the same thread.
std::atomic<int> g_arresto{0};
// On a platform where this atomic needed a lock, the signal handler could deadlock, so the build
// stops instead.
static_assert(std::atomic<int>::is_always_lock_free);

// Does no more than set the flag, since little else is allowed inside a signal handler; the guard
// thread in esegui does the actual stopping. Relaxed order is enough because no other data is
// passed along with the flag.
void su_segnale(int) {
    g_arresto.store(1, std::memory_order_relaxed);
}

RigaComando riga_comando() {
    RigaComando r(
        "risultati-sim", "--partite FILE --ascolta 127.0.0.1:PORTA [opzioni]",
        "Servizio locale dei risultati: i percorsi di ogni fonte su una porta, nel formato\n"
        "di ciascuna, per un insieme di partite finite.\n"
        "Anche: risultati-sim --config-per 127.0.0.1:PORTA");
    r.opzione("--partite", "FILE",
              "lista JSON di partite finite ({\"home\", \"away\", \"kickoff\",\n"
              "\"home_goals\", \"away_goals\", \"sport_id\", \"campionato\"?, \"fonti\"?})")
        .opzione("--da-drussel", "SEME", "le partite delle surebet di drussel-sim con quel seme")
        .opzione("--ritmo-drussel", "N", "messaggi al secondo di drussel-sim (2)")
        .opzione("--messaggi-drussel", "N", "quanti messaggi di drussel-sim considerare (4000)")
        .opzione("--ascolta", "HOST:PORTA", "indirizzo (solo 127.0.0.1; porta 0 = una libera)")
        .opzione("--fonte", "NOME=MODO",
                 "comportamento di una fonte: normale, lento:MS, errore:STATO,\nvuoto, "
                 "malformato, bloccato (ripetibile)")
        .opzione("--config-per", "HOST:PORTA",
                 "stampa le chiavi di configurazione verso il simulatore ed esce")
        .nota("Fonti: diretta, livescore, fotmob, sofascore, apisports, rapidapi, aiscore, "
              "futbol24, scoremer.\n");
    return r;
}

bool leggi_indirizzo(const std::string& testo, std::string& host, int& porta) {
    const size_t due_punti = testo.rfind(':');
    if (due_punti == std::string::npos) {
        return false;
    }
    host = testo.substr(0, due_punti);
    char* fine = nullptr;
    const long p = std::strtol(testo.c_str() + due_punti + 1, &fine, 10);
    if (*fine != '\0' || p < 0 || p > 65535 || due_punti + 1 == testo.size()) {
        return false;
    }
    porta = static_cast<int>(p);
    // A simulator is for this machine only.
    return host == "127.0.0.1";
}

// Produces the settings that send every source to this one address. Base URLs and origins have no
// final slash, while referers do.
std::string config_per(const std::string& indirizzo) {
    const std::string url = "http://" + indirizzo;
    nlohmann::ordered_json c = nlohmann::ordered_json::object();
    c["risultati_url_diretta"] = url;
    c["risultati_referer_diretta"] = url + "/";
    c["risultati_token_diretta"] = "SimFsg01";
    c["risultati_url_livescore"] = url;
    c["risultati_referer_livescore"] = url + "/";
    c["risultati_url_fotmob"] = url;
    c["risultati_referer_fotmob"] = url + "/";
    c["risultati_url_sofascore"] = url;
    c["risultati_referer_sofascore"] = url + "/";
    c["risultati_origin_sofascore"] = url;
    c["risultati_url_aiscore"] = url;
    c["risultati_referer_aiscore"] = url + "/";
    c["risultati_origin_aiscore"] = url;
    c["risultati_url_futbol24"] = url;
    c["risultati_referer_futbol24"] = url + "/";
    c["risultati_url_scoremer"] = url;
    c["risultati_referer_scoremer"] = url + "/";
    c["risultati_url_apisports"] = url;
    c["risultati_url_rapidapi"] = url;
    c["risultati_host_rapidapi"] = "api-football.sim";
    return c.dump(2);
}

// What main has read and checked, handed over to esegui in one piece.
struct Opzioni {
    std::optional<std::string> partite;
    std::optional<std::uint64_t> seme_drussel;
    long long ritmo_drussel = 2;
    long long messaggi_drussel = 4000;
    std::string host;
    // Below zero means no address was given; 0 is a valid request for any free port.
    int porta = -1;
    // Keyed by source name; a source missing here has no behaviour set on the command line.
    std::map<std::string, sim::Comportamento> comportamenti;
};

// Collects the matches, opens the port and serves until a signal arrives or the service ends by
// itself. Matches from a file and matches derived from a seed can be combined; the derived ones
// are appended after the others.
int esegui(const Opzioni& o) {
    std::vector<sim::PartitaSim> partite;
    if (o.partite) {
        partite = sim::carica_partite(*o.partite);
    }
    if (o.seme_drussel) {
        // Current time in seconds with a fraction, given to the generator so that the matches are
        // placed relative to now.
        const double ora =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        auto derivate = sim::partite_da_drussel(*o.seme_drussel, o.messaggi_drussel,
                                                static_cast<double>(o.ritmo_drussel), ora);
        std::move(derivate.begin(), derivate.end(), std::back_inserter(partite));
    }
    // Counted before the list is moved into the service, because the start message needs the
    // number later.
    const size_t quante = partite.size();
    sim::ServizioRisultati servizio(std::move(partite), o.comportamenti);
    // The port actually opened, which differs from the requested one when that was 0. The start
    // message prints this one.
    const int porta = servizio.apri(o.host, o.porta);
    if (porta <= 0) {
        std::fprintf(stderr, "risultati-sim: impossibile ascoltare su %s:%d\n", o.host.c_str(),
                     o.porta);
        return 1;
    }
    // Installed before the start message, so a parent process that waits for that line can already
    // stop the program cleanly.
    std::signal(SIGINT, su_segnale);
    std::signal(SIGTERM, su_segnale);
    std::atomic<bool> finito{false};
    // Watches two flags: the signal, and the end of the service without a signal. It looks every
    // 50 ms, so a stop may take that long to be noticed. It calls ferma in both cases.
    std::thread guardia([&servizio, &finito] {
        while (!finito.load() && g_arresto.load(std::memory_order_relaxed) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        servizio.ferma();
    });
    std::printf("risultati-sim: in ascolto su http://%s:%d (%zu partite)\n", o.host.c_str(), porta,
                quante);
    // Flushed because the next call blocks; with output going to a pipe, the reader would
    // otherwise not learn the port.
    std::fflush(stdout);
    servizio.servi();
    // Releases the guard thread when the service returned without a signal; without this the join
    // would wait forever.
    finito.store(true);
    // The thread holds references to local variables, so it must end before they are destroyed.
    // Destroying a thread that was not joined would also terminate the program.
    guardia.join();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    RigaComando r = riga_comando();
    if (const auto fine = r.leggi(argc - 1, argv + 1)) {
        return *fine;
    }
    Opzioni o;
    // Covers the whole run as well as the parsing, so an exception from loading the matches also
    // ends as a message and code 1.
    try {
        // Handled first and on its own: it prints the settings and ends, so the other options are
        // not needed with it.
        if (const auto indirizzo = r.valore("--config-per")) {
            std::string host;
            int porta = 0;
            // Port 0 is refused here, although --ascolta accepts it, because the printed URLs need
            // a real port.
            if (!leggi_indirizzo(*indirizzo, host, porta) || porta == 0) {
                return r.errore("--config-per: indirizzo non valido: " + *indirizzo);
            }
            std::printf("%s\n", config_per(*indirizzo).c_str());
            return 0;
        }
        o.partite = r.valore("--partite");
        long long seme = 0;
        // The presence test keeps "no seed" apart from a seed of 0, which is a valid choice.
        if (r.presente("--da-drussel")) {
            if (const auto e = r.intero("--da-drussel", seme, 0)) {
                return *e;
            }
            o.seme_drussel = static_cast<std::uint64_t>(seme);
        }
        if (const auto e = r.intero("--ritmo-drussel", o.ritmo_drussel, 1)) {
            return *e;
        }
        if (const auto e = r.intero("--messaggi-drussel", o.messaggi_drussel, 0)) {
            return *e;
        }
        // Fills host and port in the options directly; a missing option leaves the port at -1 for
        // the check below.
        if (const auto a = r.valore("--ascolta"); a && !leggi_indirizzo(*a, o.host, o.porta)) {
            return r.errore("--ascolta: serve 127.0.0.1:PORTA: " + *a);
        }
        for (const std::string& f : r.valori("--fonte")) {
            std::string fonte;
            std::string errore;
            sim::Comportamento c;
            if (!sim::ServizioRisultati::leggi_comportamento(f, fonte, c, errore)) {
                return r.errore("--fonte: " + errore);
            }
            // If a source is named more than once, the last behaviour wins.
            o.comportamenti[fonte] = c;
        }
        // Tested with "less than zero" so that port 0 passes.
        if (o.porta < 0) {
            return r.errore("manca --ascolta");
        }
        // At least one origin of matches is required, but both may be given.
        if (!o.partite && !o.seme_drussel) {
            return r.errore("serve --partite o --da-drussel");
        }
        return esegui(o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "risultati-sim: %s\n", e.what());
        return 1;
    }
}
