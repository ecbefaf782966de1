// Publishes the upstream scanner's traffic into a Redis server: stream entries with
// `payload` and the snapshot hash kept consistent with them.
#include "base/riga_comando.h"
#include "base/testo.h"
#include "base/versione.h"
#include "feed/client_redis.h"
#include "feed/errore_redis.h"
#include "feed/redis_subscriber.h"
#include "generatore_drussel.h"
#include "pubblicatore_redis.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>

namespace {

using namespace quillmere;

// The handler does no more than set this flag, which the loops then poll; volatile sig_atomic_t
// makes that write well defined inside a signal handler.
volatile std::sig_atomic_t g_arresto = 0;

void su_segnale(int) {
    g_arresto = 1;
}

struct Opzioni {
    std::string url = "redis://127.0.0.1:6379/0";
    double ritmo = 2.0; // messages per second; 0: as fast as possible
    std::optional<std::uint64_t> seme;
    long long messaggi = 0; // 0: until interrupted (or the scenario's end)
    std::optional<std::string> scenario;
    long long lunghezza_max = 10000;
    std::string ca;
    bool svuota = false;
    bool verboso = false;
};

// The names declared here must match, letter for letter, those that leggi_opzioni looks up; a new
// option needs a change in both.
RigaComando riga_comando() {
    RigaComando r("drussel-sim", "[opzioni]",
                  "Pubblica in un server Redis il traffico simulato dello scanner: voci dello\n"
                  "stream con `payload` e l'hash delle surebet attive coerente con esse.");
    r.opzione("--redis-url", "URL",
              "server di destinazione (anche QUILLMERE_REDIS_URL;\n"
              "predefinito redis://127.0.0.1:6379/0)")
        .opzione("--ritmo", "N", "messaggi al secondo (0 = il piu' veloce possibile; 2)")
        .opzione("--seme", "N", "seme del generatore, per sequenze riproducibili")
        .opzione("--messaggi", "N", "quanti messaggi pubblicare (0 = fino a Ctrl+C)")
        .opzione("--scenario", "FILE",
                 "ripubblica i messaggi di un file JSON, uno per riga\n"
                 "({\"_payload_grezzo\": \"...\"} pubblica un testo qualsiasi)")
        .opzione("--lunghezza-max", "N", "lunghezza massima (approssimata) dello stream (10000)")
        .opzione("--ca", "FILE", "certificati di fiducia per rediss://")
        .interruttore("--svuota", "cancella stream e hash prima di iniziare")
        .interruttore("--verboso", "una riga JSON per messaggio pubblicato")
        .versione(std::string("drussel-sim ") + VERSIONE_PUBBLICA + " (build " +
                  std::to_string(VERSIONE_LAB) + ")")
        .nota("Se Redis si interrompe attende che torni, gli restituisce l'hash delle surebet\n"
              "attive e riprende a pubblicare. Esce con 0 alla fine o a Ctrl+C, 1 se Redis non si\n"
              "raggiunge all'avvio o rifiuta una pubblicazione, 2 per opzioni sbagliate, 3 se\n"
              "Redis rifiuta le credenziali.\n");
    return r;
}

// Nothing: the options are good; otherwise the exit code.
std::optional<int> leggi_opzioni(int argc, char** argv, Opzioni& o) {
    RigaComando r = riga_comando();
    if (const auto fine = r.leggi(argc - 1, argv + 1)) {
        return fine;
    }
    // Rising priority: the default in Opzioni, then a non-empty QUILLMERE_REDIS_URL, then
    // --redis-url, since value_or falls back on whatever o.url holds by then.
    if (const char* u = std::getenv("QUILLMERE_REDIS_URL"); u != nullptr && *u != '\0') {
        o.url = u;
    }
    o.url = r.valore("--redis-url").value_or(o.url);
    o.scenario = r.valore("--scenario");
    o.ca = r.valore("--ca").value_or("");
    o.svuota = r.presente("--svuota");
    o.verboso = r.presente("--verboso");
    long long seme = 0;
    if (r.presente("--seme")) {
        if (const auto e = r.intero("--seme", seme, 0)) {
            return e;
        }
        o.seme = static_cast<std::uint64_t>(seme);
    }
    if (const auto e = r.numero("--ritmo", o.ritmo, 0.0)) {
        return e;
    }
    if (const auto e = r.intero("--messaggi", o.messaggi, 0)) {
        return e;
    }
    if (const auto e = r.intero("--lunghezza-max", o.lunghezza_max, 1)) {
        return e;
    }
    return std::nullopt;
}

// Wall-clock seconds since the epoch with the fraction kept: 1500 ms gives 1.5. The value is
// handed to the generator; the pacing uses a steady clock instead.
double adesso_epoca() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Stream entry and hash change go into one MULTI/EXEC, so no reader sees one without the other.
// XADD must stay the first queued command: main takes the first element of EXEC's reply as the
// entry's ID. An event with an id and no value gives MULTI, XADD, HDEL, EXEC; one without an id
// leaves out the hash command.
std::vector<std::vector<std::string>> comandi(const sim::Evento& e, long long lunghezza_max) {
    std::vector<std::vector<std::string>> c{{"MULTI"}};
    c.push_back({"XADD", feed::NOME_STREAM, "MAXLEN", "~", std::to_string(lunghezza_max), "*",
                 "payload", e.payload});
    if (!e.id.empty()) {
        if (e.valore_hash) {
            c.push_back({"HSET", feed::NOME_HASH_ATTIVE, e.id, e.valore_hash->dump()});
        } else {
            c.push_back({"HDEL", feed::NOME_HASH_ATTIVE, e.id});
        }
    }
    c.push_back({"EXEC"});
    return c;
}

// The hash exactly as the live set is now.
sim::Comandi ripristino_hash(const sim::GeneratoreDrussel& generatore) {
    // DEL comes first so that fields no longer live disappear, and the transaction hides the
    // half-filled hash from readers. Two live surebets give five commands: MULTI, DEL, two HSET,
    // EXEC; with none the hash is just deleted.
    sim::Comandi c{{"MULTI"}, {"DEL", feed::NOME_HASH_ATTIVE}};
    for (const auto& [id, valore] : generatore.hash_attive()) {
        c.push_back({"HSET", feed::NOME_HASH_ATTIVE, id, valore.dump()});
    }
    c.push_back({"EXEC"});
    return c;
}

void log_errore(const std::string& riga) {
    std::fprintf(stderr, "drussel-sim: %s\n", riga.c_str());
}

} // namespace

int main(int argc, char** argv) {
    Opzioni o;
    if (const auto fine = leggi_opzioni(argc, argv, o)) {
        return *fine;
    }
    std::string motivo;
    const auto url = feed::analizza_url_redis(o.url, &motivo);
    if (!url) {
        std::fprintf(stderr, "drussel-sim: %s\n", motivo.c_str());
        return 2;
    }
    std::ifstream scenario;
    if (o.scenario) {
        scenario.open(*o.scenario);
        if (!scenario) {
            std::fprintf(stderr, "drussel-sim: scenario %s non leggibile\n", o.scenario->c_str());
            return 2;
        }
    }
    // Printed even when drawn at random, so that a run can be repeated by passing the number to
    // --seme.
    const std::uint64_t seme = o.seme.value_or(std::random_device{}());
    std::fprintf(stderr, "drussel-sim: seme %llu\n", static_cast<unsigned long long>(seme));
    std::signal(SIGINT, su_segnale);
    std::signal(SIGTERM, su_segnale);

    sim::GeneratoreDrussel generatore(seme);
    feed::OpzioniRedis opzioni = feed::opzioni_redis_predefinite();
    if (!o.ca.empty()) {
        opzioni.file_ca = o.ca;
    }
    sim::PubblicatoreRedis::Impostazioni imp;
    imp.fermato = [] {
        return g_arresto != 0;
    };
    imp.log = log_errore;
    // The lambda keeps a reference, so generatore must outlive pubblicatore; declaring it first
    // ensures that. It is called at reconnection time and thus sees the live set of that moment.
    imp.ripristino_hash = [&generatore] {
        return ripristino_hash(generatore);
    };
    sim::PubblicatoreRedis pubblicatore(*url, opzioni, std::move(imp));
    try {
        // The reference is used only here, because a later reconnection replaces the object behind
        // it. A failure at this point ends the program, whereas a connection lost later is retried
        // by invia.
        feed::ClientRedis& client = pubblicatore.apri();
        if (o.svuota) {
            client.comando({"DEL", feed::NOME_STREAM, feed::NOME_HASH_ATTIVE});
        }
    } catch (const feed::ErroreRedis& e) {
        std::fprintf(stderr, "drussel-sim: %s\n", e.what());
        return e.tipo() == feed::ErroreRedis::Tipo::autenticazione ? 3 : 1;
    }

    using Orologio = std::chrono::steady_clock;
    const auto inizio = Orologio::now();
    long long pubblicati = 0;
    long long riga_scenario = 0;
    while (g_arresto == 0 && (o.messaggi == 0 || pubblicati < o.messaggi)) {
        sim::Evento evento;
        if (o.scenario) {
            std::string riga;
            if (!std::getline(scenario, riga)) {
                break;
            }
            // Counted before blank lines are skipped, so the number in the error message is the
            // line's position in the file, starting from 1.
            ++riga_scenario;
            if (quillmere::rifila(riga).empty()) {
                continue;
            }
            const auto d = feed::decodifica_payload(riga);
            if (!d) {
                std::fprintf(stderr, "drussel-sim: riga %lld dello scenario saltata: %s\n",
                             riga_scenario, d.errore.c_str());
                continue;
            }
            // The live set changes here, before sending, so a hash restored during invia already
            // includes this event.
            evento = generatore.da_messaggio(*d.messaggio);
        } else {
            evento = generatore.prossimo(adesso_epoca());
        }
        if (o.ritmo > 0) {
            // Each due time is computed from the start, not from the previous message, so delays
            // do not add up. With --ritmo 2 the third message (pubblicati 2) is due 1 s after
            // inizio; when that time has already passed the call returns at once and the simulator
            // catches up.
            std::this_thread::sleep_until(
                inizio +
                std::chrono::duration_cast<Orologio::duration>(
                    std::chrono::duration<double>(static_cast<double>(pubblicati) / o.ritmo)));
        }
        try {
            const auto inviate = pubblicatore.invia(comandi(evento, o.lunghezza_max));
            if (!inviate) {
                break; // stopped while Redis was away
            }
            // The pipeline ends with EXEC, so its reply is the last one; it must be an array whose
            // first element, XADD's reply, is not an error. An EXEC that is itself an error or
            // brings no elements means the transaction was not carried out.
            const auto& exec = inviate->back();
            if (!exec.e_array() || exec.elementi.empty() || exec.elementi[0].e_errore()) {
                std::fprintf(stderr, "drussel-sim: pubblicazione rifiutata: %s\n",
                             exec.e_errore()
                                 ? exec.testo.c_str()
                                 : (exec.elementi.empty() ? "transazione annullata"
                                                          : exec.elementi[0].testo.c_str()));
                return 1;
            }
            if (o.verboso) {
                // Decoded again from the text actually sent; a payload that does not decode gets a
                // null type and the entry ID as its key.
                const auto m = feed::decodifica_payload(evento.payload);
                feed::Surebet riga{{"id", exec.elementi[0].testo}};
                if (m) {
                    const auto tipo = feed::nome_tipo(feed::tipo_messaggio(*m.messaggio));
                    riga["tipo"] =
                        tipo ? feed::Surebet(std::string(*tipo)) : feed::Surebet(nullptr);
                    riga["chiave"] = feed::chiave_riga(*m.messaggio, exec.elementi[0].testo);
                } else {
                    riga["tipo"] = nullptr;
                    riga["chiave"] = exec.elementi[0].testo;
                }
                // The replace handler swaps invalid UTF-8 for U+FFFD, where the default one would
                // throw; an indent of -1 keeps the object on one line.
                std::printf(
                    "%s\n",
                    riga.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
                std::fflush(stdout);
            }
        } catch (const feed::ErroreRedis& e) {
            std::fprintf(stderr, "drussel-sim: %s\n", e.what());
            return 3; // only refused credentials come this far
        }
        // Skipped scenario lines never get here, so they count neither towards --messaggi nor in
        // the pacing.
        ++pubblicati;
    }
    std::fprintf(stderr, "drussel-sim: %lld messaggi pubblicati, %zu surebet attive\n", pubblicati,
                 generatore.attive());
    return 0;
}
