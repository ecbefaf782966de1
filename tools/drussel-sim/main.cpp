// Publishes the upstream scanner's traffic into a Redis server: stream entries with
// `payload` and the snapshot hash kept consistent with them.
#include "base/testo.h"
#include "feed/client_redis.h"
#include "feed/errore_redis.h"
#include "feed/redis_subscriber.h"
#include "generatore_drussel.h"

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

int uso() {
    std::fprintf(stderr,
                 "Uso: drussel-sim [opzioni]\n"
                 "  --redis-url URL       server di destinazione (anche QUILLMERE_REDIS_URL;\n"
                 "                        predefinito redis://127.0.0.1:6379/0)\n"
                 "  --ritmo N             messaggi al secondo (0 = il piu' veloce possibile; 2)\n"
                 "  --seme N              seme del generatore, per sequenze riproducibili\n"
                 "  --messaggi N          quanti messaggi pubblicare (0 = fino a Ctrl+C)\n"
                 "  --scenario FILE       ripubblica i messaggi di un file JSON, uno per riga\n"
                 "                        ({\"_payload_grezzo\": \"...\"} pubblica un testo "
                 "qualsiasi)\n"
                 "  --lunghezza-max N     lunghezza massima (approssimata) dello stream (10000)\n"
                 "  --ca FILE             certificati di fiducia per rediss://\n"
                 "  --svuota              cancella stream e hash prima di iniziare\n"
                 "  --verboso             una riga JSON per messaggio pubblicato\n");
    return 2;
}

bool numero(const char* testo, double& out) {
    char* fine = nullptr;
    out = std::strtod(testo, &fine);
    return fine != testo && *fine == '\0' && out >= 0;
}

bool intero(const char* testo, long long& out) {
    char* fine = nullptr;
    out = std::strtoll(testo, &fine, 10);
    return fine != testo && *fine == '\0' && out >= 0;
}

double adesso_epoca() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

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

} // namespace

int main(int argc, char** argv) {
    Opzioni o;
    if (const char* u = std::getenv("QUILLMERE_REDIS_URL"); u != nullptr && *u != '\0') {
        o.url = u;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool ha = i + 1 < argc;
        long long n = 0;
        if (a == "--redis-url" && ha) {
            o.url = argv[++i];
        } else if (a == "--ritmo" && ha) {
            if (!numero(argv[++i], o.ritmo)) {
                return uso();
            }
        } else if (a == "--seme" && ha) {
            if (!intero(argv[++i], n)) {
                return uso();
            }
            o.seme = static_cast<std::uint64_t>(n);
        } else if (a == "--messaggi" && ha) {
            if (!intero(argv[++i], o.messaggi)) {
                return uso();
            }
        } else if (a == "--lunghezza-max" && ha) {
            if (!intero(argv[++i], o.lunghezza_max) || o.lunghezza_max < 1) {
                return uso();
            }
        } else if (a == "--scenario" && ha) {
            o.scenario = argv[++i];
        } else if (a == "--ca" && ha) {
            o.ca = argv[++i];
        } else if (a == "--svuota") {
            o.svuota = true;
        } else if (a == "--verboso") {
            o.verboso = true;
        } else {
            return uso();
        }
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
    const std::uint64_t seme = o.seme.value_or(std::random_device{}());
    std::fprintf(stderr, "drussel-sim: seme %llu\n", static_cast<unsigned long long>(seme));
    std::signal(SIGINT, su_segnale);
    std::signal(SIGTERM, su_segnale);

    sim::GeneratoreDrussel generatore(seme);
    feed::OpzioniRedis opzioni = feed::opzioni_redis_predefinite();
    if (!o.ca.empty()) {
        opzioni.file_ca = o.ca;
    }
    std::unique_ptr<feed::ClientRedis> client;
    try {
        client = feed::ClientRedis::apri(*url, opzioni);
        if (o.svuota) {
            client->comando({"DEL", feed::NOME_STREAM, feed::NOME_HASH_ATTIVE});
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
            evento = generatore.da_messaggio(*d.messaggio);
        } else {
            evento = generatore.prossimo(adesso_epoca());
        }
        if (o.ritmo > 0) {
            std::this_thread::sleep_until(
                inizio +
                std::chrono::duration_cast<Orologio::duration>(
                    std::chrono::duration<double>(static_cast<double>(pubblicati) / o.ritmo)));
        }
        try {
            const auto risposte = client->pipeline(comandi(evento, o.lunghezza_max));
            const auto& exec = risposte.back();
            if (!exec.e_array() || exec.elementi.empty() || exec.elementi[0].e_errore()) {
                std::fprintf(stderr, "drussel-sim: pubblicazione rifiutata: %s\n",
                             exec.e_errore()
                                 ? exec.testo.c_str()
                                 : (exec.elementi.empty() ? "transazione annullata"
                                                          : exec.elementi[0].testo.c_str()));
                return 1;
            }
            if (o.verboso) {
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
                std::printf(
                    "%s\n",
                    riga.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
                std::fflush(stdout);
            }
        } catch (const feed::ErroreRedis& e) {
            std::fprintf(stderr, "drussel-sim: %s\n", e.what());
            return 1;
        }
        ++pubblicati;
    }
    std::fprintf(stderr, "drussel-sim: %lld messaggi pubblicati, %zu surebet attive\n", pubblicati,
                 generatore.attive());
    return 0;
}
