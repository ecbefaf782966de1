// The local development service: sign-in, sessions with their own Redis users, account
// data and portfolios, on the loopback interface only.

#include "admin_redis.h"
#include "archivio_auth.h"
#include "base/log.h"
#include "base/riga_comando.h"
#include "base/testo.h"
#include "base/versione.h"
#include "indirizzo_redis.h"
#include "servizio_auth.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <pthread.h>
#include <sodium.h>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace quillmere::lab_auth_server;

namespace {

quillmere::RigaComando riga_comando() {
    quillmere::RigaComando r("lab_auth_server", "[opzioni]",
                             "Servizio di accesso locale di Quillmere (solo su 127.0.0.1).");
    r.opzione("--ascolta", "HOST:PORTA",
              "indirizzo di ascolto, solo locale (predefinito 127.0.0.1:8765)")
        .opzione("--dati", "CARTELLA",
                 "cartella del database e delle impostazioni (impostazioni.json)\n"
                 "(predefinita ~/.local/share/lab_auth_server)")
        .opzione("--redis-admin", "URL",
                 "connessione Redis che crea ed elimina gli utenti delle sessioni\n"
                 "(predefinito redis://127.0.0.1:6379)")
        .opzione("--redis-client", "URL",
                 "indirizzo Redis consegnato ai client, senza credenziali\n"
                 "(predefinito: host e porta di --redis-admin)")
        .opzione("--build-minima", "N",
                 "build minima accettata; sotto risponde 426 (predefinito 0: tutte)")
        .opzione("--url-download", "URL",
                 "pacchetto della nuova versione, indicato con "
                 "l'aggiornamento")
        .opzione("--sha256-pacchetto", "HEX", "SHA-256 del pacchetto")
        .opzione("--attesa-freno", "SECONDI",
                 "prima attesa dopo i tentativi di accesso liberi, poi doppia a ogni\n"
                 "tentativo (predefinita 1)")
        .opzione("--istanza", "TESTO",
                 "contrassegno di questa istanza, restituito da GET /stato: chi la avvia\n"
                 "riconosce che a rispondere e' proprio lei")
        .opzione("--aggiungi-utente", "EMAIL NICKNAME PASSWORD", "crea un account ed esce")
        .opzione("--revoca", "EMAIL",
                 "chiude le sessioni dell'account e ne elimina gli utenti Redis, poi esce")
        .versione(std::string("lab_auth_server ") + quillmere::VERSIONE_PUBBLICA + " (build " +
                  std::to_string(quillmere::VERSIONE_LAB) + ")")
        .nota("Le chiavi di impostazioni.json (ascolta, redis_admin, redis_client, build_minima,\n"
              "url_download, sha256_pacchetto, istanza) valgono quando l'opzione corrispondente\n"
              "manca.\n");
    return r;
}

int errore_uso(const std::string& messaggio) {
    return riga_comando().errore(messaggio);
}

// An empty XDG_DATA_HOME counts as unset. If HOME is missing too, the folder lies under the
// current directory.
fs::path cartella_predefinita() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return fs::path(xdg) / "lab_auth_server";
    }
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : ".") / ".local" / "share" / "lab_auth_server";
}

bool indirizzo_locale(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

// Nine digits at most keep std::stoi from overflowing, as 999999999 fits in an int. Signs and
// spaces are refused, and valore is then left as it was.
bool intero(const std::string& testo, int& valore) {
    if (testo.empty() || testo.size() > 9 ||
        testo.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    valore = std::stoi(testo);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> opzioni;
    std::vector<std::string> nuovo_utente;
    // The three values of --aggiungi-utente are taken as they are: a password may begin with '-'.
    std::vector<const char*> resto;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--aggiungi-utente") {
            if (i + 3 >= argc) {
                return errore_uso("--aggiungi-utente richiede EMAIL NICKNAME PASSWORD");
            }
            nuovo_utente = {argv[i + 1], argv[i + 2], argv[i + 3]};
            i += 3;
            continue;
        }
        resto.push_back(argv[i]);
    }
    quillmere::RigaComando r = riga_comando();
    if (const auto fine = r.leggi(static_cast<int>(resto.size()), resto.data())) {
        return *fine;
    }
    for (const char* nome :
         {"--ascolta", "--dati", "--redis-admin", "--redis-client", "--build-minima",
          "--url-download", "--sha256-pacchetto", "--istanza", "--attesa-freno"}) {
        if (const auto v = r.valore(nome)) {
            opzioni[std::string(nome).substr(2)] = *v;
        }
    }
    const bool revoca = r.presente("--revoca");
    const std::string da_revocare = r.valore("--revoca").value_or("");
    if (sodium_init() < 0) {
        std::cerr << "lab_auth_server: libsodium non disponibile\n";
        return 1;
    }

    const fs::path dati =
        opzioni.count("dati") ? fs::path(opzioni["dati"]) : cartella_predefinita();
    std::error_code err;
    fs::create_directories(dati, err);
    fs::permissions(dati, fs::perms::owner_all, fs::perm_options::replace, err);
    // The settings file fills what the command line leaves out.
    if (std::ifstream f(dati / "impostazioni.json"); f) {
        const auto imp = nlohmann::json::parse(f, nullptr, false);
        if (!imp.is_object()) {
            std::cerr << "lab_auth_server: impostazioni.json non valido\n";
            return 2;
        }
        const std::map<std::string, std::string> chiavi{{"ascolta", "ascolta"},
                                                        {"redis_admin", "redis-admin"},
                                                        {"redis_client", "redis-client"},
                                                        {"build_minima", "build-minima"},
                                                        {"url_download", "url-download"},
                                                        {"sha256_pacchetto", "sha256-pacchetto"},
                                                        {"istanza", "istanza"}};
        for (const auto& [chiave, opzione] : chiavi) {
            const auto it = imp.find(chiave);
            if (it == imp.end() || opzioni.count(opzione)) {
                continue;
            }
            opzioni[opzione] = it->is_string() ? it->get<std::string>() : it->dump();
        }
    }

    const std::string url_admin =
        opzioni.count("redis-admin") ? opzioni["redis-admin"] : "redis://127.0.0.1:6379";
    const auto admin = IndirizzoRedis::da_url(url_admin);
    if (!admin) {
        return errore_uso("--redis-admin: indirizzo Redis non valido");
    }
    IndirizzoRedis client;
    if (opzioni.count("redis-client")) {
        const auto letto = IndirizzoRedis::da_url(opzioni["redis-client"]);
        if (!letto) {
            return errore_uso("--redis-client: indirizzo Redis non valido");
        }
        client = *letto;
    } else {
        client.host = admin->host;
        client.porta = admin->porta;
        client.db = admin->db;
        client.db_indicato = admin->db_indicato;
    }
    client.utente.clear();
    client.password.clear();

    ImpostazioniServizio imp;
    imp.redis_client = client;
    if (opzioni.count("ascolta")) {
        const std::string& v = opzioni["ascolta"];
        const auto due_punti = v.rfind(':');
        if (due_punti == std::string::npos || !intero(v.substr(due_punti + 1), imp.porta) ||
            imp.porta <= 0 || imp.porta > 65535) {
            return errore_uso("--ascolta richiede HOST:PORTA");
        }
        imp.host = v.substr(0, due_punti);
        if (imp.host.size() > 2 && imp.host.front() == '[' && imp.host.back() == ']') {
            imp.host = imp.host.substr(1, imp.host.size() - 2);
        }
    }
    if (!indirizzo_locale(imp.host)) {
        return errore_uso("il servizio ascolta solo su indirizzi locali (127.0.0.1)");
    }
    if (opzioni.count("build-minima") && !intero(opzioni["build-minima"], imp.build_minima)) {
        return errore_uso("--build-minima richiede un numero intero");
    }
    if (opzioni.count("attesa-freno") &&
        (!intero(opzioni["attesa-freno"], imp.attesa_freno_s) || imp.attesa_freno_s < 1)) {
        return errore_uso("--attesa-freno richiede un numero intero di secondi, almeno 1");
    }
    imp.url_download = opzioni.count("url-download") ? opzioni["url-download"] : "";
    imp.istanza = opzioni.count("istanza") ? opzioni["istanza"] : "";
    if (opzioni.count("sha256-pacchetto")) {
        imp.sha256_pacchetto = quillmere::minuscolo_ascii(opzioni["sha256-pacchetto"]);
        if (imp.sha256_pacchetto.size() != 64 ||
            imp.sha256_pacchetto.find_first_not_of("0123456789abcdef") != std::string::npos) {
            return errore_uso("--sha256-pacchetto richiede 64 cifre esadecimali");
        }
    }

    std::string errore;
    auto archivio = ArchivioAuth::apri(dati / "lab_auth.db", errore);
    if (!archivio) {
        std::cerr << "lab_auth_server: database non apribile: " << errore << "\n";
        return 1;
    }
    AdminRedis redis(*admin);

    if (!nuovo_utente.empty()) {
        const std::string& email = nuovo_utente[0];
        const std::string& nickname = nuovo_utente[1];
        const std::string& password = nuovo_utente[2];
        if (email.find('@') == std::string::npos ||
            email.find_first_of(" \t\r\n") != std::string::npos) {
            return errore_uso("EMAIL non valida");
        }
        if (nickname.empty() || nickname.find_first_of("@ \t\r\n") != std::string::npos) {
            return errore_uso("NICKNAME non valido (niente spazi ne' @)");
        }
        if (password.size() < 8) {
            return errore_uso("la PASSWORD deve avere almeno 8 caratteri");
        }
        char hash[crypto_pwhash_STRBYTES];
        if (crypto_pwhash_str(hash, password.c_str(), password.size(),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
            std::cerr << "lab_auth_server: memoria insufficiente per l'hash della password\n";
            return 1;
        }
        if (!archivio->aggiungi_utente(email, nickname, hash, errore)) {
            std::cerr << "lab_auth_server: " << errore << "\n";
            return 1;
        }
        std::cout << "Account creato: " << email << " (" << nickname << ")\n";
        return 0;
    }

    if (revoca) {
        const auto utente = archivio->trova_utente(da_revocare);
        if (!utente) {
            std::cerr << "lab_auth_server: nessun account con questo indirizzo\n";
            return 1;
        }
        archivio->chiudi_sessioni_utente(utente->id);
        const auto sessioni = archivio->sessioni_da_eliminare(INT64_MAX);
        errore.clear();
        const int eliminate = elimina_sessioni(*archivio, redis, sessioni, errore);
        std::cout << "Sessioni revocate per " << utente->email << ": " << eliminate << "\n";
        if (eliminate < static_cast<int>(sessioni.size())) {
            std::cerr << "lab_auth_server: utenti Redis non eliminati (" << errore
                      << "): il servizio riprovera'\n";
            return 1;
        }
        return 0;
    }

    // Signals are taken by one thread, which stops the server.
    sigset_t segnali;
    sigemptyset(&segnali);
    sigaddset(&segnali, SIGINT);
    sigaddset(&segnali, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &segnali, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    ServizioAuth servizio(imp, *archivio, redis);
    if (!servizio.collega(errore)) {
        std::cerr << "lab_auth_server: " << errore << "\n";
        return 1;
    }
    std::thread([&servizio, segnali] {
        int quale = 0;
        sigwait(&segnali, &quale);
        quillmere::log_riga("[lab_auth_server] Arresto richiesto.");
        servizio.ferma();
    }).detach();
    servizio.esegui();
    quillmere::log_riga("[lab_auth_server] Arrestato.");
    return 0;
}
