// A burst of 5 000 new surebets published into a real redis-server reaches the real main window
// through the listener's signal: time until every one is handled, sorted, filtered and shown,
// and the longest time the user-interface thread could not turn its event loop.
#include "app/finestra/finestra_principale.h"
#include "base/vornic_config.h"
#include "board/ui/colonne.h"
#include "board/ui/tabellone_surebet.h"
#include "feed/client_redis.h"
#include "feed/redis_subscriber.h"
#include "feed/thread_ascolto_redis.h"
#include "support/porta_libera.h"
#include "support/server_redis_test.h"
#include "verdetti.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

using namespace quillmere;

namespace {

constexpr int VOCI = 5000;
constexpr double OBIETTIVO_TOTALE_S = 2.0;
constexpr double OBIETTIVO_FOTOGRAMMA_MS = 50.0;
// Beyond this the burst is judged missed without waiting for the rest.
constexpr int LIMITE_ATTESA_MS = 20000;
const char* BOOK[] = {"snai",         "sisal",   "goldbet",    "lottomatica", "betflag",
                      "planetwin365", "daznbet", "leovegasit", "bwin"};

std::string payload(int i) {
    std::string gambe;
    for (int g = 0; g < 3; ++g) {
        gambe += std::string(g ? "," : "") + R"({"esito":")" +
                 (g == 0   ? "1"
                  : g == 1 ? "X"
                           : "2") +
                 R"(","bookmaker":")" + BOOK[(i + g * 3) % 9] + R"(","quota":)" +
                 std::to_string(3.1 + 0.01 * (i % 13)) + "}";
    }
    return R"({"id":"sb)" + std::to_string(i) + R"(","sport":"Calcio - Serie A","match":"Casa )" +
           std::to_string(i) + R"( vs Ospiti","mercato":"1X2","timestamp":)" +
           std::to_string(1.9e9 + i) + R"(,"gambe":[)" + gambe + "]}";
}

bool aspetta(const std::function<bool()>& condizione, int ms) {
    QElapsedTimer t;
    t.start();
    while (!condizione()) {
        if (t.elapsed() > ms) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

std::string cifra(const char* formato, double a, double b = 0.0) {
    char t[160];
    std::snprintf(t, sizeof t, formato, a, b);
    return t;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::Verdetti verdetti;
    const std::string obiettivo_totale = "raffica di 5000 surebet nella finestra < 2 s";
    const std::string obiettivo_fotogramma = "raffica di 5000 surebet: fotogramma bloccato < 50 ms";
    QTemporaryDir dir;
    qputenv("LOCALAPPDATA", dir.path().toUtf8());
    test::ServerRedisTest server;
    if (!server.avviato()) {
        verdetti.non_eseguito(obiettivo_totale, "redis-server non avviato");
        return verdetti.esito();
    }
    // The window's service calls go to a port where nothing listens, never to whatever runs on
    // the default address of this machine.
    const test::PortaChiusa chiusa;
    {
        base::Config config = base::carica();
        config["auth_api_url"] = "http://127.0.0.1:" + std::to_string(chiusa.porta());
        base::salva(config);
    }
    feed::RedisSubscriber subscriber;
    subscriber.configura_redis_url(server.url());
    account::SessioneAuth sessione{"utente@example.org", "token", server.url(), std::nullopt};
    app::FinestraPrincipale finestra(sessione, &subscriber);
    finestra.config()["soglia_profitto_minimo_locale"] = -100.0;
    finestra.resize(1400, 900);
    finestra.show();
    if (!aspetta([&] { return finestra.indicatore_connessione()->text() == "Connesso"; }, 15000)) {
        verdetti.non_eseguito(obiettivo_totale, "la finestra non si e' connessa");
        return verdetti.esito();
    }
    auto* tabellone = finestra.tabellone();
    // The pointer is not over the board: new rows go in at once instead of waiting for it.
    QEvent fuori(QEvent::Leave);
    QCoreApplication::sendEvent(tabellone->albero(), &fuori);
    tabellone->_ordina_per_colonna(board::COL_PROFITTO);
    int gestite = 0;
    bool interrotto = false;
    QEventLoop ciclo;
    QElapsedTimer orologio;
    QObject::connect(tabellone, &board::TabelloneSurebet::voce_gestita, [&] {
        ++gestite;
        // Entries already queued run one after another without a turn of the loop: past the
        // limit the rest of the queue is dropped so that the run ends.
        if (orologio.elapsed() > LIMITE_ATTESA_MS && !interrotto) {
            interrotto = true;
            if (auto* t = finestra.thread_redis()) {
                t->richiedi_arresto();
                t->forza_arresto();
            }
        }
        if (interrotto) {
            QCoreApplication::removePostedEvents(&finestra, QEvent::MetaCall);
            ciclo.quit();
        }
    });
    // Leaves the listener time to issue its blocking read.
    aspetta([] { return false; }, 300);

    qint64 ultimo_us = 0;
    qint64 blocco_max_us = 0;
    QTimer battito;
    battito.setTimerType(Qt::PreciseTimer);
    battito.setInterval(2);
    QObject::connect(&battito, &QTimer::timeout, [&] {
        const qint64 ora = orologio.nsecsElapsed() / 1000;
        blocco_max_us = std::max(blocco_max_us, ora - ultimo_us - 2000);
        ultimo_us = ora;
    });
    orologio.start();
    battito.start();
    std::thread pubblicatore([&] {
        auto c = feed::ClientRedis::apri(*feed::analizza_url_redis(server.url()), {});
        for (int i = 0; i < VOCI; i += 100) {
            std::vector<std::vector<std::string>> lotto;
            for (int k = i; k < std::min(VOCI, i + 100); ++k) {
                lotto.push_back({"XADD", feed::NOME_STREAM, "*", "payload", payload(k)});
            }
            c->pipeline(lotto);
        }
    });
    QTimer controllo;
    controllo.setInterval(5);
    QObject::connect(&controllo, &QTimer::timeout, [&] {
        if (gestite >= VOCI || orologio.elapsed() > LIMITE_ATTESA_MS) {
            ciclo.quit();
        }
    });
    controllo.start();
    ciclo.exec();
    // What the user sees at the end is part of the burst.
    finestra.grab();
    const double secondi = static_cast<double>(orologio.nsecsElapsed()) / 1e9;
    battito.stop();
    pubblicatore.join();

    const int righe = static_cast<int>(tabellone->righe().size());
    const int visibili = tabellone->conteggio_visibili();
    std::printf("raffica: %d gestite, %d righe, %d visibili in %.2f s; blocco piu' lungo %.1f ms\n",
                gestite, righe, visibili, secondi, static_cast<double>(blocco_max_us) / 1000.0);
    const bool tutte = gestite == VOCI && righe == VOCI && visibili == VOCI;
    verdetti.giudica(obiettivo_totale,
                     tutte
                         ? cifra("%.2f s", secondi)
                         : cifra("%.0f di 5000 gestite dopo %.1f s (interrotto)", gestite, secondi),
                     tutte && secondi < OBIETTIVO_TOTALE_S);
    verdetti.giudica(obiettivo_fotogramma,
                     cifra("%.1f ms", static_cast<double>(blocco_max_us) / 1000.0),
                     static_cast<double>(blocco_max_us) / 1000.0 < OBIETTIVO_FOTOGRAMMA_MS);
    finestra.close();
    return verdetti.esito();
}
