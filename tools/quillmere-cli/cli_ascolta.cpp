#include "comandi.h"
#include "feed/messaggio_surebet.h"
#include "feed/redis_listener_thread.h"
#include "feed/redis_subscriber.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <QCoreApplication>
#include <QTimer>

namespace quillmere::cli {

namespace {

volatile std::sig_atomic_t g_arresto = 0;

void su_segnale(int) {
    g_arresto = 1;
}

void riga_json(const nlohmann::ordered_json& j) {
    const std::string testo = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fwrite(testo.data(), 1, testo.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int uso() {
    std::fprintf(stderr,
                 "Uso: quillmere-cli ascolta --redis-url URL [--cursore FILE] [--blocco-ms N] "
                 "[--ca FILE]\n"
                 "  URL anche da QUILLMERE_REDIS_URL, per non mostrarlo tra i processi.\n"
                 "  Una riga JSON per messaggio e per stato di connessione; il log va su stderr.\n"
                 "  Esce con 0 a SIGINT/SIGTERM, 3 se Redis rifiuta le credenziali, 1 se "
                 "l'ascolto finisce da solo.\n");
    return 2;
}

} // namespace

int comando_ascolta(int argc, char** argv) {
    std::optional<std::string> url;
    if (const char* da_ambiente = std::getenv("QUILLMERE_REDIS_URL"); da_ambiente != nullptr) {
        url = da_ambiente;
    }
    std::optional<std::string> cursore;
    std::optional<std::string> ca;
    int blocco_ms = feed::BLOCCO_MS_PREDEFINITO;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        const bool ha_valore = i + 1 < argc;
        if (a == "--redis-url" && ha_valore) {
            url = argv[++i];
        } else if (a == "--cursore" && ha_valore) {
            cursore = argv[++i];
        } else if (a == "--ca" && ha_valore) {
            ca = argv[++i];
        } else if (a == "--blocco-ms" && ha_valore) {
            char* fine = nullptr;
            const long v = std::strtol(argv[++i], &fine, 10);
            if (*fine != '\0' || v < 1 || v > 3'600'000) {
                std::fprintf(stderr, "--blocco-ms: un numero di millisecondi tra 1 e 3600000\n");
                return 2;
            }
            blocco_ms = static_cast<int>(v);
        } else {
            return uso();
        }
    }
    if (!url || url->empty()) {
        return uso();
    }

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
    feed::RedisSubscriber subscriber(std::move(impostazioni));
    subscriber.configura_redis_url(*url);

    feed::ThreadAscoltoRedis thread(subscriber, nullptr, blocco_ms);
    bool auth_revocata = false;
    QObject::connect(&thread, &feed::ThreadAscoltoRedis::nuova_surebet,
                     [](const feed::Surebet& m, const QString& id, bool recupero) {
                         nlohmann::ordered_json riga;
                         riga["id"] = id.toStdString();
                         riga["recupero"] = recupero;
                         const auto tipo = feed::nome_tipo(feed::tipo_messaggio(m));
                         riga["tipo"] = tipo ? nlohmann::ordered_json(std::string(*tipo))
                                             : nlohmann::ordered_json(nullptr);
                         riga["chiave"] = feed::chiave_riga(m, id.toStdString());
                         riga_json(riga);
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
    QObject::connect(&thread, &feed::ThreadAscoltoRedis::finished, &app, &QCoreApplication::quit);

    struct sigaction azione {};
    azione.sa_handler = su_segnale;
    sigemptyset(&azione.sa_mask);
    sigaction(SIGINT, &azione, nullptr);
    sigaction(SIGTERM, &azione, nullptr);
    QTimer controllo;
    QObject::connect(&controllo, &QTimer::timeout, [&] {
        if (g_arresto != 0 && !thread.arresto_richiesto()) {
            // Also wakes a read blocked on the server: the exit is prompt.
            thread.forza_arresto();
        }
    });
    controllo.start(50);

    thread.start();
    app.exec();
    thread.wait(-1);
    if (auth_revocata || subscriber.credenziali_rifiutate()) {
        return 3;
    }
    return g_arresto != 0 ? 0 : 1;
}

} // namespace quillmere::cli
