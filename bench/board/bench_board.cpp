// The live board with 1 000 surebets of three legs and two alternatives each.
#include "board/ui/tabellone_surebet.h"
#include "statistiche.h"
#include "support/ui/banco_tabellone.h"
#include "verdetti.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include <QApplication>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

using namespace quillmere;
using namespace quillmere::board;
namespace bq = quillmere::bench;

namespace {

constexpr int RIGHE = 1000;
const char* BOOK[] = {"snai",         "sisal",   "goldbet",    "lottomatica", "betflag",
                      "planetwin365", "daznbet", "leovegasit", "bwin"};

json surebet(int i, double spostamento = 0.0) {
    json s = json::object();
    s["id"] = "sb" + std::to_string(i);
    s["sport"] = "Calcio - Serie A";
    s["match"] = "Casa " + std::to_string(i) + " vs Ospiti";
    s["mercato"] = "1X2";
    s["commence_time"] = "2030-01-01T20:45:00+01:00";
    s["trovata_il"] = 1.9e9 + i;
    s["timestamp"] = 1.9e9 + i;
    json gambe = json::array();
    for (int g = 0; g < 3; ++g) {
        json gamba = {{"esito", g == 0 ? "1" : (g == 1 ? "X" : "2")},
                      {"bookmaker", BOOK[(i + g * 3) % 9]},
                      {"quota", 3.2 + 0.01 * (i % 7) + spostamento},
                      {"url", "https://book.example/ev" + std::to_string(i)},
                      {"scarto_dal_consenso", 0.1 * g}};
        gamba["alternative"] = json::array(
            {{{"bookmaker", BOOK[(i + g * 3 + 1) % 9]}, {"quota", 3.2 + 0.01 * (i % 7)}},
             {{"bookmaker", BOOK[(i + g * 3 + 2) % 9]}, {"quota", 3.1}}});
        gambe.push_back(std::move(gamba));
    }
    s["gambe"] = std::move(gambe);
    return s;
}

json snapshot() {
    json l = json::array();
    for (int i = 0; i < RIGHE; ++i) {
        l.push_back(surebet(i));
    }
    return l;
}

// The program's own logos, as the window paints them.
struct Banco : test::BancoTabellone {
    Banco()
        : BancoTabellone({.saldi = {{"snai", 40.0}, {"goldbet", 500.0}}, .icone_vuote = false}) {}
};

double memoria_residente_mb() {
    std::ifstream f("/proc/self/statm");
    long pagine_totali = 0;
    long residenti = 0;
    f >> pagine_totali >> residenti;
    return static_cast<double>(residenti) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// The board in a 1400 x 900 window; each timed step ends with the window's visible part rendered
// once, as one frame paints it.
struct Finestra {
    // Declared first so that the board, which owns its tree, goes before the window.
    QWidget finestra;
    Banco banco;

    Finestra() {
        auto* disposizione = new QVBoxLayout(&finestra);
        disposizione->setContentsMargins(0, 0, 0, 0);
        disposizione->addWidget(banco.tabellone->albero());
        finestra.resize(1400, 900);
        finestra.show();
        banco.tabellone->_on_surebet_ripristinate(snapshot());
        QCoreApplication::processEvents();
    }

    // A frame paints once: the offscreen grab renders the visible window (the rows it reads
    // write their cells then).
    void disegna() { benchmark::DoNotOptimize(finestra.grab()); }
    // The backing store's own paint of the same change would paint that frame a second time: it
    // runs, with whatever else the event loop still holds, before the next step, untimed.
    static void svuota() { QCoreApplication::processEvents(); }
};

std::string cifra_ms(const char* formato, double valore) {
    char t[128];
    std::snprintf(t, sizeof t, formato, valore);
    return t;
}

void giudica_ripristino(bq::Verdetti& verdetti) {
    const json lista = snapshot();
    std::unique_ptr<Banco> banco;
    const auto tempi = bq::misura_ms(
        bq::RIPETIZIONI_MINIME, [&] { banco->tabellone->_on_surebet_ripristinate(lista); },
        [&] {
            banco.reset();
            banco = std::make_unique<Banco>();
        });
    verdetti.giudica("ripristino di 1000 righe < 300 ms", bq::mediana_e_p90_ms(tempi),
                     tempi.mediana < 300.0);
}

void giudica_cambio_budget(bq::Verdetti& verdetti) {
    Finestra f;
    double budget = 100.0;
    const auto tempi = bq::misura_ms(
        bq::RIPETIZIONI_MINIME,
        [&] {
            budget = budget == 100.0 ? 137.0 : 100.0;
            f.banco.config["budget"] = budget;
            f.banco.tabellone->_ricalcola_e_rifiltra_tutto();
            f.disegna();
        },
        Finestra::svuota);
    verdetti.giudica("cambio di budget su 1000 righe, disegno 1400x900 compreso, < 16.7 ms",
                     bq::mediana_e_p90_ms(tempi), tempi.mediana < 16.7);
}

void giudica_messaggio(bq::Verdetti& verdetti) {
    Finestra f;
    const json a = surebet(500, 0.0);
    const json b = surebet(500, 0.02);
    bool pari = false;
    const auto messaggio = [&] {
        pari = !pari;
        f.banco.tabellone->_on_nuova_surebet(pari ? b : a, QStringLiteral("1-1"), false);
    };
    const auto solo = bq::misura_ms(bq::RIPETIZIONI_MINIME, messaggio);
    verdetti.giudica("messaggio su 1000 righe, senza disegno, < 0.3 ms", bq::mediana_e_p90_ms(solo),
                     solo.mediana < 0.3);
    const auto con_disegno = bq::misura_ms(
        bq::RIPETIZIONI_MINIME,
        [&] {
            messaggio();
            f.disegna();
        },
        Finestra::svuota);
    verdetti.giudica("messaggio su 1000 righe, disegno 1400x900 compreso, < 16.7 ms",
                     bq::mediana_e_p90_ms(con_disegno), con_disegno.mediana < 16.7);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bq::Verdetti verdetti;
    {
        // Measured first, in a fresh process, so that earlier runs do not count.
        const double prima = memoria_residente_mb();
        Banco banco;
        banco.tabellone->_on_surebet_ripristinate(snapshot());
        const double dopo = memoria_residente_mb();
        verdetti.giudica("memoria residente con 1000 righe < 150 MB",
                         cifra_ms("%.1f MB", dopo) +
                             cifra_ms(" (%.1f MB per il tabellone)", dopo - prima),
                         dopo < 150.0);
    }
    giudica_ripristino(verdetti);
    giudica_cambio_budget(verdetti);
    giudica_messaggio(verdetti);
    return verdetti.esito();
}
