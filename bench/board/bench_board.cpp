// The live board with 1 000 surebets of three legs and two alternatives each.
#include "board/ui/tabellone_surebet.h"
#include "statistiche.h"
#include "support/ui/banco_tabellone.h"
#include "surebet_di_prova.h"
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
// The board in a 1400 x 900 window; each timed step ends with the window's visible part rendered
// once, as one frame paints it.
struct Finestra {
    // Declared first so that the board, which owns its tree, goes before the window.
    QWidget finestra;
    bq::BancoDiProva banco;

    Finestra() {
        auto* disposizione = new QVBoxLayout(&finestra);
        disposizione->setContentsMargins(0, 0, 0, 0);
        disposizione->addWidget(banco.tabellone->albero());
        finestra.resize(1400, 900);
        finestra.show();
        banco.tabellone->_on_surebet_ripristinate(bq::snapshot_di_prova(RIGHE));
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
    const json lista = bq::snapshot_di_prova(RIGHE);
    std::unique_ptr<bq::BancoDiProva> banco;
    const auto tempi = bq::misura_ms(
        bq::RIPETIZIONI_MINIME, [&] { banco->tabellone->_on_surebet_ripristinate(lista); },
        [&] {
            banco.reset();
            banco = std::make_unique<bq::BancoDiProva>();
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
    const json a = bq::surebet_di_prova(500, 0.0);
    const json b = bq::surebet_di_prova(500, 0.02);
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
        const double prima = (bq::memoria_residente_kb() / 1024.0);
        bq::BancoDiProva banco;
        banco.tabellone->_on_surebet_ripristinate(bq::snapshot_di_prova(RIGHE));
        const double dopo = (bq::memoria_residente_kb() / 1024.0);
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
