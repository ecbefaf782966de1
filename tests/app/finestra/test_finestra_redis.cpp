#include "app/finestra/finestra_principale.h"
#include "base/vornic_config.h"
#include "board/ui/tabellone_surebet.h"
#include "feed/redis_subscriber.h"
#include "feed/thread_ascolto_redis.h"
#include "portfolio/archivio.h"
#include "portfolio/conti.h"
#include "portfolio/sessioni.h"
#include "portfolio/statistiche.h"
#include "support/porta_libera.h"
#include "support/server_redis_test.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

using namespace quillmere;
using quillmere::json;

namespace {

bool aspetta(const std::function<bool()>& condizione, int ms = 15000) {
    QDeadlineTimer limite(ms);
    while (!condizione()) {
        if (limite.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return true;
}

// The window's service calls (the sync's first pull, a logout) go to a port where nothing
// listens, never to whatever runs on the default address of this machine.
void servizio_assente(const test::PortaChiusa& chiusa) {
    base::Config config = base::carica();
    config["auth_api_url"] = "http://127.0.0.1:" + std::to_string(chiusa.porta());
    base::salva(config);
}

} // namespace

// A real redis-server feeds a real main window: the snapshot first, then the stream.
TEST(FinestraRedis, RigheDalloSnapshotEDalloStreamPoiLogout) {
    QTemporaryDir dir;
    qputenv("LOCALAPPDATA", dir.path().toUtf8());
    test::ServerRedisTest server;
    ASSERT_TRUE(server.avviato());
    server.cli({"HSET", "surebet:attive", "s1",
                R"({"sport":"Tennis - ATP","match":"A vs B","mercato":"T/T Set 1","timestamp":2,
                    "gambe":[{"esito":"1","bookmaker":"snai","quota":2.1},
                             {"esito":"2","bookmaker":"sisal","quota":2.1}]})"});

    // Logout at a service that is not there fails fast and is only logged.
    const test::PortaChiusa chiusa;
    servizio_assente(chiusa);
    feed::RedisSubscriber subscriber;
    subscriber.configura_redis_url(server.url());
    account::SessioneAuth sessione{"utente@example.org", "token", server.url(), std::nullopt};
    app::FinestraPrincipale finestra(sessione, &subscriber);
    finestra.domande().conferma_logout = [] {
        return true;
    };
    finestra.show();
    EXPECT_EQ(finestra.windowTitle(), "Quillmere — utente@example.org");

    ASSERT_TRUE(aspetta([&] { return finestra.tabellone()->righe().count("s1") == 1; }));
    ASSERT_TRUE(aspetta([&] { return finestra.indicatore_connessione()->text() == "Connesso"; }));
    // Restored from the snapshot: it counts as notified now, so an update within the
    // cool-down stays silent.
    EXPECT_EQ(finestra.tabellone()->record("s1")->apparsa_dal_vivo, 0.0);
    EXPECT_FALSE(finestra.ammetti({"s1", false, false, true},
                                  static_cast<double>(QDateTime::currentSecsSinceEpoch()), 120.0));

    // Live entries arrive after the connection; publish until one gets through.
    std::string ultima;
    ASSERT_TRUE(aspetta([&] {
        ultima = server
                     .cli({"XADD", "surebet:eventi", "*", "payload",
                           R"({"id":"s2","sport":"Calcio","match":"C vs D","mercato":"1X2",
                        "gambe":[{"esito":"1","bookmaker":"goldbet","quota":2.2},
                                 {"esito":"2","bookmaker":"betflag","quota":2.2}]})"})
                     .trimmed()
                     .toStdString();
        return aspetta([&] { return finestra.tabellone()->righe().count("s2") == 1; }, 500);
    }));
    EXPECT_EQ(finestra.badge()->text(), "2");

    QElapsedTimer orologio;
    orologio.start();
    finestra._on_logout_richiesto();
    // The stream is idle: the listener sits in its five-second blocking read, which the logout
    // wakes.
    EXPECT_LT(orologio.elapsed(), 3000);
    EXPECT_TRUE(finestra._riapri_login());
    EXPECT_EQ(finestra.thread_redis(), nullptr);
    EXPECT_FALSE(subscriber.redis_attivo());
    // The board confirmed the entry it showed; the stop wrote it as the cursor.
    QFile cursore(dir.path() + "/Quillmere/" + feed::NOME_FILE_CURSORE);
    ASSERT_TRUE(cursore.open(QIODevice::ReadOnly));
    EXPECT_EQ(cursore.readAll().toStdString(), ultima);
    EXPECT_FALSE(finestra.isVisible());
}

// A price that comes down the stream reaches the leg the user played: the closing odds are
// kept from the feed's own path, not only from a message handed to the window directly.
TEST(FinestraRedis, LaQuotaDelloStreamDiventaLaQuotaDiChiusuraDellaGambaGiocata) {
    QTemporaryDir dir;
    qputenv("LOCALAPPDATA", dir.path().toUtf8());
    test::ServerRedisTest server;
    ASSERT_TRUE(server.avviato());
    const test::PortaChiusa chiusa;
    servizio_assente(chiusa);
    feed::RedisSubscriber subscriber;
    subscriber.configura_redis_url(server.url());
    account::SessioneAuth sessione{"utente@example.org", "token", server.url(), std::nullopt};
    app::FinestraPrincipale finestra(sessione, &subscriber);
    const std::string inizio =
        QDateTime::currentDateTimeUtc().addSecs(3 * 3600).toString(Qt::ISODate).toStdString();
    const json giocata{
        {"id", "c1"},
        {"sport", "Calcio - Serie A"},
        {"match", "E vs F"},
        {"mercato", "1X2"},
        {"commence_time", inizio},
        {"gambe", json::array({{{"esito", "1"}, {"bookmaker", "snai"}, {"quota", 2.1}},
                               {{"esito", "2"}, {"bookmaker", "sisal"}, {"quota", 2.1}}})}};
    finestra.archivio().aggiornamento_bloccato([&](portfolio::Documento& d) {
        portfolio::regola_disponibile(d, "snai", 50, "deposito", "deposito");
        portfolio::segna_giocata(d, {.surebet = giocata,
                                     .esito = "1",
                                     .bookmaker = "snai",
                                     .quota_giocata = 2.1,
                                     .stake = 10});
    });
    finestra.show();
    ASSERT_TRUE(aspetta([&] { return finestra.indicatore_connessione()->text() == "Connesso"; }));

    json aggiornata = giocata;
    aggiornata["gambe"][0]["quota"] = 2.05;
    const auto chiusura = [&] {
        const portfolio::Documento d = finestra.archivio().carica();
        for (const auto& g : d["sessioni"][0]["gambe"]) {
            if (g["bookmaker"] == "snai" && g.contains(portfolio::CHIAVE_QUOTA_CHIUSURA)) {
                return g[portfolio::CHIAVE_QUOTA_CHIUSURA].get<double>();
            }
        }
        return 0.0;
    };
    // Live entries arrive after the connection; publish until one gets through.
    ASSERT_TRUE(aspetta([&] {
        server.cli(
            {"XADD", "surebet:eventi", "*", "payload", QString::fromStdString(aggiornata.dump())});
        return aspetta([&] { return chiusura() == 2.05; }, 500);
    }));
}

// The surebet simulator publishes into a real redis-server; a real window shows its rows.
TEST(FinestraRedis, IlSimulatoreRiempieLaBacheca) {
    QTemporaryDir dir;
    qputenv("LOCALAPPDATA", dir.path().toUtf8());
    test::ServerRedisTest server;
    ASSERT_TRUE(server.avviato());
    const test::PortaChiusa chiusa;
    servizio_assente(chiusa);
    feed::RedisSubscriber subscriber;
    subscriber.configura_redis_url(server.url());
    account::SessioneAuth sessione{"utente@example.org", "token", server.url(), std::nullopt};
    app::FinestraPrincipale finestra(sessione, &subscriber);
    finestra.config()["soglia_profitto_minimo_locale"] = -100.0;
    ASSERT_TRUE(aspetta([&] { return finestra.indicatore_connessione()->text() == "Connesso"; }));

    QProcess sim;
    sim.start(QStringLiteral(QUILLMERE_BIN_DIR "/drussel-sim"),
              {"--redis-url", QString::fromStdString(server.url()), "--ritmo", "0", "--messaggi",
               "40", "--seme", "7"});
    ASSERT_TRUE(sim.waitForStarted(10000));
    ASSERT_TRUE(aspetta([&] { return !finestra.tabellone()->righe().empty(); }));
    sim.waitForFinished(15000);
    QCoreApplication::processEvents();
    EXPECT_GT(finestra.badge()->text().toInt(), 0);
    finestra.close();
    EXPECT_EQ(finestra.thread_redis(), nullptr);
}

// Redis refuses the session's credentials while the window listens: the window sends the user
// back to the sign-in and tells the sign-in window why.
TEST(FinestraRedis, CredenzialiRifiutateRiportanoAllAccessoConIlMotivo) {
    QTemporaryDir dir;
    qputenv("LOCALAPPDATA", dir.path().toUtf8());
    test::ServerRedisTest server;
    ASSERT_TRUE(server.avviato());
    server.cli({"ACL", "SETUSER", "cliente", "on", ">segreto-1", "~*", "+@all"});
    const std::string url =
        "redis://cliente:segreto-1@127.0.0.1:" + std::to_string(server.porta()) + "/0";
    const test::PortaChiusa chiusa;
    servizio_assente(chiusa);
    feed::RedisSubscriber::Impostazioni imp;
    imp.tempi.pausa_senza_client = std::chrono::milliseconds(100);
    imp.tempi.tolleranza_rifiuto = std::chrono::milliseconds(300);
    feed::RedisSubscriber subscriber(std::move(imp));
    subscriber.configura_redis_url(url);
    account::SessioneAuth sessione{"utente@example.org", "token", url, std::nullopt};
    app::FinestraPrincipale finestra(sessione, &subscriber);
    finestra.show();
    ASSERT_TRUE(aspetta([&] { return finestra.indicatore_connessione()->text() == "Connesso"; }));
    EXPECT_TRUE(finestra.motivo_ritorno().isEmpty());

    server.cli({"ACL", "DELUSER", "cliente"});
    ASSERT_TRUE(aspetta([&] { return finestra._riapri_login(); }));
    EXPECT_EQ(finestra.motivo_ritorno(),
              "Sessione chiusa dal gestore: effettua di nuovo l'accesso.");
    EXPECT_FALSE(finestra.isVisible());
    EXPECT_FALSE(subscriber.redis_attivo());
}
