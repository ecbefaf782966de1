// The main window's automatic settlement against a real risultati-sim: the run settles a due
// session on the worker and the status bar says so.
#include "app/finestra/finestra_principale.h"
#include "base/vornic_config.h"
#include "portfolio/vornic_portafoglio.h"
#include "support/server_ostile.h"
#include "support/sim_risultati.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

using namespace quillmere;
using json = nlohmann::ordered_json;

namespace {

template <typename F> bool attendi(F fatto, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!fatto()) {
        if (t.elapsed() > ms) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

TEST(FinestraLiquidazione, IlTimerLiquidaLaSessioneEMostraIlMessaggio) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("LOCALAPPDATA", dir.path().toUtf8());
    const std::string inizio = test::ore_fa(2.5);
    test::SimRisultati sim(json::array({{{"home", "Ilves"},
                                         {"away", "KuPS"},
                                         {"kickoff", inizio},
                                         {"home_goals", 2},
                                         {"away_goals", 1},
                                         {"sport_id", 1}}}),
                           {"--fonte", "diretta=malformato"});
    ASSERT_TRUE(sim.pronto());
    base::Config config = base::carica();
    const json chiavi = sim.config();
    for (const auto& [k, v] : chiavi.items()) {
        config[k] = v;
    }
    base::salva(config);

    app::FinestraPrincipale finestra(std::nullopt, nullptr);
    finestra.resize(1200, 720);
    finestra.show();
    const portfolio::Documento sb{
        {"id", "sb1"},
        {"match", "Ilves vs KuPS"},
        {"sport", "Calcio - Veikkausliiga"},
        {"mercato", "1X2"},
        {"mercato_etichetta", "1X2 Finale"},
        {"commence_time", inizio},
        {"gambe", json::array({{{"esito", "1"}, {"bookmaker", "snai"}, {"quota", 2.2}},
                               {{"esito", "2"}, {"bookmaker", "sisal"}, {"quota", 3.1}}})}};
    finestra.archivio().aggiornamento_bloccato([&](portfolio::Documento& d) {
        portfolio::regola_disponibile(d, "snai", 50, "deposito", "deposito");
        portfolio::segna_giocata(
            d,
            {.surebet = sb, .esito = "1", .bookmaker = "snai", .quota_giocata = 2.2, .stake = 10});
    });
    // The fifteen-minute timer, made to fire now instead of waiting for it.
    QTimer* timer = nullptr;
    for (auto* t : finestra.findChildren<QTimer*>()) {
        if (t->interval() == app::REFRESH_PORTAFOGLIO_ESITI_MS) {
            timer = t;
        }
    }
    ASSERT_NE(timer, nullptr);
    timer->setInterval(10);
    timer->setSingleShot(true);
    timer->start();
    ASSERT_TRUE(attendi([&] {
        return finestra.statusBar()->currentMessage() ==
               "Portafoglio: liquidate automaticamente 1 sessioni.";
    }));
    const auto doc = finestra.archivio().carica();
    EXPECT_EQ(doc["sessioni"][0]["stato"], "liquidata");
    EXPECT_EQ(doc["sessioni"][0]["risultato_match"]["fonte"], "livescore")
        << "the garbled Diretta answer falls through to the next source";
    EXPECT_DOUBLE_EQ(doc["conti"]["snai"]["disponibile"].get<double>(), 62.0);
    if (const QByteArray png = qgetenv("QUILLMERE_SCREENSHOT"); !png.isEmpty()) {
        finestra.grab().save(QString::fromUtf8(png));
    }
}

// Closing the window while the run waits on a source that drips one byte a second: the request
// is cancelled and the window goes at once, instead of waiting out the run's three seconds.
TEST(FinestraLiquidazione, LaChiusuraDuranteUnaRichiestaLentaNonAttende) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("LOCALAPPDATA", dir.path().toUtf8());
    test::ServerOstile lento(test::ServerOstile::Modo::lento, 100000);
    base::salva(test::config_fonti_verso(lento.url()));

    auto finestra = std::make_unique<app::FinestraPrincipale>(std::nullopt, nullptr);
    finestra->show();
    const portfolio::Documento sb{
        {"id", "sb1"},
        {"match", "Ilves vs KuPS"},
        {"sport", "Calcio - Veikkausliiga"},
        {"mercato", "1X2"},
        {"mercato_etichetta", "1X2 Finale"},
        {"commence_time", test::ore_fa(2.5)},
        {"gambe", json::array({{{"esito", "1"}, {"bookmaker", "snai"}, {"quota", 2.2}}})}};
    finestra->archivio().aggiornamento_bloccato([&](portfolio::Documento& d) {
        portfolio::regola_disponibile(d, "snai", 50, "deposito", "deposito");
        portfolio::segna_giocata(
            d,
            {.surebet = sb, .esito = "1", .bookmaker = "snai", .quota_giocata = 2.2, .stake = 10});
    });
    for (auto* t : finestra->findChildren<QTimer*>()) {
        if (t->interval() == app::REFRESH_PORTAFOGLIO_ESITI_MS) {
            t->setInterval(10);
            t->setSingleShot(true);
            t->start();
        }
    }
    ASSERT_TRUE(attendi([&] { return lento.connessioni() > 0; }));
    QElapsedTimer t;
    t.start();
    finestra->close();
    finestra.reset();
    // Below the close's own 3 s wait for the worker: the request was cancelled, not waited for.
    EXPECT_LT(t.elapsed(), 2500) << "the request in flight was cancelled";
    EXPECT_TRUE(attendi([&] { return lento.interrotte() > 0; }, 5000)) << "the client hung up";
}

} // namespace
