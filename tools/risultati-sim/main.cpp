// A local results service: every result source's paths on one port, in each source's own
// format, for a set of finished matches; tests and the demo point the program at it.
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

volatile std::sig_atomic_t g_arresto = 0;

void su_segnale(int) {
    g_arresto = 1;
}

int uso() {
    std::fprintf(
        stderr,
        "Uso: risultati-sim --partite FILE --ascolta 127.0.0.1:PORTA [opzioni]\n"
        "     risultati-sim --config-per 127.0.0.1:PORTA\n"
        "  --partite FILE          lista JSON di partite finite ({\"home\", \"away\",\n"
        "                          \"kickoff\", \"home_goals\", \"away_goals\", \"sport_id\",\n"
        "                          \"campionato\"?, \"fonti\"?})\n"
        "  --da-drussel SEME       le partite delle surebet di drussel-sim con quel seme\n"
        "  --ritmo-drussel N       messaggi al secondo di drussel-sim (2)\n"
        "  --messaggi-drussel N    quanti messaggi di drussel-sim considerare (4000)\n"
        "  --ascolta HOST:PORTA    indirizzo (solo 127.0.0.1; porta 0 = una libera)\n"
        "  --fonte NOME=MODO       comportamento di una fonte: normale, lento:MS,\n"
        "                          errore:STATO, vuoto, malformato (ripetibile)\n"
        "  --config-per HOST:PORTA stampa le chiavi di configurazione verso il simulatore\n"
        "Fonti: diretta, livescore, fotmob, sofascore, apisports, rapidapi.\n");
    return 2;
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
    c["risultati_url_apisports"] = url;
    c["risultati_url_rapidapi"] = url;
    c["risultati_host_rapidapi"] = "api-football.sim";
    return c.dump(2);
}

bool numero(const char* testo, long long& out) {
    char* fine = nullptr;
    out = std::strtoll(testo, &fine, 10);
    return fine != testo && *fine == '\0' && out >= 0;
}

struct Opzioni {
    std::optional<std::string> partite;
    std::optional<std::uint64_t> seme_drussel;
    long long ritmo_drussel = 2;
    long long messaggi_drussel = 4000;
    std::string host;
    int porta = -1;
    std::map<std::string, sim::Comportamento> comportamenti;
};

int esegui(const Opzioni& o) {
    std::vector<sim::PartitaSim> partite;
    if (o.partite) {
        partite = sim::carica_partite(*o.partite);
    }
    if (o.seme_drussel) {
        const double ora =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        auto derivate = sim::partite_da_drussel(*o.seme_drussel, o.messaggi_drussel,
                                                static_cast<double>(o.ritmo_drussel), ora);
        std::move(derivate.begin(), derivate.end(), std::back_inserter(partite));
    }
    const size_t quante = partite.size();
    sim::ServizioRisultati servizio(std::move(partite), o.comportamenti);
    const int porta = servizio.apri(o.host, o.porta);
    if (porta <= 0) {
        std::fprintf(stderr, "risultati-sim: impossibile ascoltare su %s:%d\n", o.host.c_str(),
                     o.porta);
        return 1;
    }
    std::signal(SIGINT, su_segnale);
    std::signal(SIGTERM, su_segnale);
    std::atomic<bool> finito{false};
    std::thread guardia([&servizio, &finito] {
        while (!finito.load() && g_arresto == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        servizio.ferma();
    });
    std::printf("risultati-sim: in ascolto su http://%s:%d (%zu partite)\n", o.host.c_str(), porta,
                quante);
    std::fflush(stdout);
    servizio.servi();
    finito.store(true);
    guardia.join();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Opzioni o;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            const bool ha_valore = i + 1 < argc;
            long long n = 0;
            if (a == "--config-per" && ha_valore) {
                std::string host;
                int porta = 0;
                if (!leggi_indirizzo(argv[i + 1], host, porta) || porta == 0) {
                    std::fprintf(stderr, "risultati-sim: indirizzo non valido: %s\n", argv[i + 1]);
                    return 2;
                }
                std::printf("%s\n", config_per(argv[i + 1]).c_str());
                return 0;
            }
            if (a == "--partite" && ha_valore) {
                o.partite = argv[++i];
            } else if (a == "--da-drussel" && ha_valore && numero(argv[i + 1], n)) {
                o.seme_drussel = static_cast<std::uint64_t>(n);
                ++i;
            } else if (a == "--ritmo-drussel" && ha_valore && numero(argv[i + 1], n) && n > 0) {
                o.ritmo_drussel = n;
                ++i;
            } else if (a == "--messaggi-drussel" && ha_valore && numero(argv[i + 1], n)) {
                o.messaggi_drussel = n;
                ++i;
            } else if (a == "--ascolta" && ha_valore) {
                if (!leggi_indirizzo(argv[++i], o.host, o.porta)) {
                    std::fprintf(stderr, "risultati-sim: serve --ascolta 127.0.0.1:PORTA\n");
                    return 2;
                }
            } else if (a == "--fonte" && ha_valore) {
                std::string fonte;
                std::string errore;
                sim::Comportamento c;
                if (!sim::ServizioRisultati::leggi_comportamento(argv[++i], fonte, c, errore)) {
                    std::fprintf(stderr, "risultati-sim: %s\n", errore.c_str());
                    return 2;
                }
                o.comportamenti[fonte] = c;
            } else {
                return uso();
            }
        }
        if (o.porta < 0 || (!o.partite && !o.seme_drussel)) {
            return uso();
        }
        return esegui(o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "risultati-sim: %s\n", e.what());
        return 1;
    }
}
