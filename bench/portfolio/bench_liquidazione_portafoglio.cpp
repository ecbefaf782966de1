// One automatic settlement run over 500 due sessions against a real risultati-sim (five
// sources, 2 000 finished matches on the day, one source answering in 300 ms): total time,
// sessions settled, and the longest stall of the event loop of the thread that started it.
#include "portfolio/liquidazione/liquidazione_silenziosa.h"
#include "portfolio/vornic_portafoglio.h"
#include "settlement/fonti_http.h"
#include "verdetti.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using json = nlohmann::ordered_json;
namespace st = quillmere::settlement;
namespace pf = quillmere::portfolio;

constexpr int SESSIONI = 500;
constexpr int PARTITE = 2000;
constexpr double OBIETTIVO_BLOCCO_MS = 20.0;

const char* SILLABE[] = {"ka", "vel",  "bor", "dri", "mo", "san", "tu", "ler", "gra", "no",
                         "vi", "ster", "pol", "ri",  "an", "cas", "te", "lu",  "mer", "zo"};

std::string nome(std::mt19937& g, int i) {
    std::string r;
    for (int k = 0; k < 3; ++k) {
        r += SILLABE[g() % std::size(SILLABE)];
    }
    r[0] = static_cast<char>(r[0] - 'a' + 'A');
    return r + " " + std::to_string(i);
}

struct Partita {
    std::string home, away;
    int g1, g2;
};

std::vector<Partita> partite() {
    std::mt19937 g(11);
    std::vector<Partita> p;
    for (int i = 0; i < PARTITE; ++i) {
        p.push_back({nome(g, 2 * i), nome(g, 2 * i + 1), static_cast<int>(g() % 5),
                     static_cast<int>(g() % 4)});
    }
    return p;
}

// The simulator on a port of its own choice, checked to be the process started here.
int avvia_sim(QProcess& sim, const QString& file) {
    const QString bin = QCoreApplication::applicationDirPath() + "/../bin/risultati-sim";
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(bin,
              {"--partite", file, "--ascolta", "127.0.0.1:0", "--fonte", "livescore=lento:300"});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(20000)) {
        return 0;
    }
    const auto m =
        QRegularExpression("127\\.0\\.0\\.1:(\\d+)").match(QString::fromUtf8(sim.readLine()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

void prepara_portafoglio(pf::Archivio& archivio, const std::vector<Partita>& p,
                         const std::string& inizio) {
    archivio.aggiornamento_bloccato([&](pf::Documento& d) {
        for (const char* book : {"snai", "sisal", "eurobet"}) {
            pf::regola_disponibile(d, book, 1'000'000, "deposito", "deposito");
        }
        for (int i = 0; i < SESSIONI; ++i) {
            const auto& m = p[static_cast<size_t>(i * (PARTITE / SESSIONI))];
            const pf::Documento sb{
                {"id", "sb" + std::to_string(i)},
                {"match", m.home + " vs " + m.away},
                {"sport", "Calcio - Bench"},
                {"mercato", "1X2"},
                {"mercato_etichetta", "1X2"},
                {"commence_time", inizio},
                {"gambe",
                 json::array({{{"esito", "1"}, {"bookmaker", "snai"}, {"quota", 3.0}},
                              {{"esito", "X"}, {"bookmaker", "sisal"}, {"quota", 3.4}},
                              {{"esito", "2"}, {"bookmaker", "eurobet"}, {"quota", 3.2}}})}};
            for (const auto& [esito, book] : std::vector<std::pair<const char*, const char*>>{
                     {"1", "snai"}, {"X", "sisal"}, {"2", "eurobet"}}) {
                pf::segna_giocata(d, {.surebet = sb,
                                      .esito = esito,
                                      .bookmaker = book,
                                      .quota_giocata = 3.0,
                                      .stake = 10});
            }
        }
    });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir cartella;
    qputenv("LOCALAPPDATA", cartella.path().toUtf8());
    const auto archivio = std::make_shared<pf::Archivio>(pf::file_per_account(std::nullopt));

    // Kick-off three hours ago; one match in twenty is known to Sofascore alone, so that its
    // sessions fall through Diretta, the slow Livescore and FotMob.
    const auto inizio = QDateTime::currentDateTimeUtc().addSecs(-3 * 3600);
    const std::string iso = inizio.toString(Qt::ISODate).toStdString();
    const auto p = partite();
    json lista = json::array();
    for (size_t i = 0; i < p.size(); ++i) {
        json m{{"home", p[i].home},     {"away", p[i].away},     {"kickoff", iso},
               {"home_goals", p[i].g1}, {"away_goals", p[i].g2}, {"sport_id", 1}};
        if ((i / (PARTITE / SESSIONI)) % 20 == 7) {
            m["fonti"] = json::array({"sofascore"});
        }
        lista.push_back(std::move(m));
    }
    const QString file = cartella.filePath("partite.json");
    std::ofstream(file.toStdString()) << lista.dump();
    QProcess sim;
    const int porta = avvia_sim(sim, file);
    if (porta == 0) {
        std::printf("risultati-sim non disponibile: benchmark non eseguito\n");
        quillmere::bench::Verdetti().non_eseguito("liquidazione automatica",
                                                  "risultati-sim non disponibile");
        return 1;
    }
    prepara_portafoglio(*archivio, p, iso);

    quillmere::base::Config config = quillmere::base::valori_default();
    const std::string url = "http://127.0.0.1:" + std::to_string(porta);
    for (const char* f : {"diretta", "livescore", "fotmob", "sofascore", "apisports", "rapidapi"}) {
        config[std::string("risultati_url_") + f] = url;
    }
    config["risultati_api_key"] = "bench";

    st::LiquidazioneSilenziosa liquidazione(archivio, st::crea_accesso_http_fonti());
    int liquidate = 0;
    QObject::connect(&liquidazione, &st::LiquidazioneSilenziosa::liquidate,
                     [&](int n) { liquidate = n; });
    // The event loop ticks every 2 ms; the longest gap beyond that is the worst stall.
    QElapsedTimer orologio;
    qint64 ultimo = 0;
    qint64 blocco_max_us = 0;
    qint64 quando_us = 0;
    QTimer battito;
    battito.setTimerType(Qt::PreciseTimer);
    battito.setInterval(2);
    QObject::connect(&battito, &QTimer::timeout, [&] {
        const qint64 ora = orologio.nsecsElapsed() / 1000;
        if (ora - ultimo - 2000 > blocco_max_us) {
            blocco_max_us = ora - ultimo - 2000;
            quando_us = ora;
        }
        ultimo = ora;
    });
    QEventLoop ciclo;
    QTimer controllo;
    controllo.setInterval(20);
    QObject::connect(&controllo, &QTimer::timeout, [&] {
        if (!liquidazione.in_esecuzione()) {
            ciclo.quit();
        }
    });
    orologio.start();
    battito.start();
    liquidazione._prova_liquidazione_portafoglio_silenziosa(config);
    controllo.start();
    ciclo.exec();
    QCoreApplication::processEvents();
    const double secondi = static_cast<double>(orologio.elapsed()) / 1000.0;
    sim.terminate();
    sim.waitForFinished(5000);

    const double blocco_ms = static_cast<double>(blocco_max_us) / 1000.0;
    std::printf("liquidazione automatica: %d sessioni candidate, %d liquidate (attese %d), "
                "%.1f s in tutto (%.1f ms per sessione)\n",
                SESSIONI, liquidate, SESSIONI, secondi, secondi * 1000.0 / SESSIONI);
    std::printf("blocco piu' lungo del ciclo eventi durante la liquidazione: %.1f ms "
                "a %.2f s dall'avvio (obiettivo < %.0f ms) %s\n",
                blocco_ms, static_cast<double>(quando_us) / 1e6, OBIETTIVO_BLOCCO_MS,
                blocco_ms < OBIETTIVO_BLOCCO_MS ? "raggiunto" : "NON RAGGIUNTO");
    quillmere::bench::Verdetti verdetti;
    char cifra[96];
    std::snprintf(cifra, sizeof cifra, "%d di %d", liquidate, SESSIONI);
    verdetti.giudica("liquidazione automatica: tutte le sessioni liquidate", cifra,
                     liquidate == SESSIONI);
    std::snprintf(cifra, sizeof cifra, "%.1f ms", blocco_ms);
    verdetti.giudica("blocco del ciclo eventi durante la liquidazione < " +
                         std::to_string(static_cast<int>(OBIETTIVO_BLOCCO_MS)) + " ms",
                     cifra, blocco_ms < OBIETTIVO_BLOCCO_MS);
    return verdetti.esito();
}
