// The live board with 10 000 surebets of three legs and two alternatives each, in a 1400 x 900
// window: a row that arrives or goes, a message on a row, a budget change, a sort click, the
// restore and the memory per row.
#include "board/ui/modello_tabellone.h"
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
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

using namespace quillmere;
using namespace quillmere::board;
namespace bq = quillmere::bench;

namespace {

constexpr int RIGHE = 10000;
// The board in a 1400 x 900 window; a step "with painting" ends with the visible window
// rendered once, as one frame paints it (the tree lays itself out first).
struct Finestra {
    QWidget finestra;
    bq::BancoDiProva banco;

    explicit Finestra(const json& lista) {
        auto* disposizione = new QVBoxLayout(&finestra);
        disposizione->setContentsMargins(0, 0, 0, 0);
        disposizione->addWidget(banco.tabellone->albero());
        finestra.resize(1400, 900);
        finestra.show();
        banco.tabellone->_on_surebet_ripristinate(lista);
        QCoreApplication::processEvents();
        // The pointer is not over the board: new rows go in at once.
        QEvent fuori(QEvent::Leave);
        QCoreApplication::sendEvent(banco.tabellone->albero(), &fuori);
        disegna();
    }
    // Rows that wait for the pointer to leave would make every step cheaper than it is.
    bool nessuna_in_attesa() const { return banco.tabellone->modello().righe_in_attesa() == 0; }
    void disegna() { benchmark::DoNotOptimize(finestra.grab()); }
    static void svuota() { QCoreApplication::processEvents(); }
};

std::string cifra(const char* formato, double valore) {
    char t[128];
    std::snprintf(t, sizeof t, formato, valore);
    return t;
}

void giudica_memoria_e_ripristino(bq::Verdetti& verdetti, const json& lista) {
    const double prima = bq::memoria_residente_kb();
    auto banco = std::make_unique<bq::BancoDiProva>();
    banco->tabellone->_on_surebet_ripristinate(lista);
    const double per_riga = (bq::memoria_residente_kb() - prima) / RIGHE;
    verdetti.giudica("memoria per riga con 10000 righe < 15 KB", cifra("%.1f KB", per_riga),
                     per_riga < 15.0);
    banco.reset();
    const auto tempi = bq::misura_ms(
        5, [&] { banco->tabellone->_on_surebet_ripristinate(lista); },
        [&] {
            banco.reset();
            banco = std::make_unique<bq::BancoDiProva>();
        });
    verdetti.giudica("ripristino di 10000 righe < 1 s", bq::mediana_e_p90_ms(tempi),
                     tempi.mediana < 1000.0);
}

void giudica_righe(bq::Verdetti& verdetti, Finestra& f) {
    int prossima = RIGHE;
    bool nuova = true;
    std::string ultima;
    // A new row, then its removal, alternately: each step with the tree laid out and painted.
    const auto passo = [&] {
        if (nuova) {
            const json s = bq::surebet_di_prova(prossima++);
            ultima = s["id"].get<std::string>();
            f.banco.tabellone->_on_nuova_surebet(s, QStringLiteral("1-1"), false);
        } else {
            f.banco.tabellone->_on_nuova_surebet(json{{"id", ultima}, {"tipo", "rimozione"}},
                                                 QStringLiteral("1-2"), false);
        }
        nuova = !nuova;
    };
    const auto solo = bq::misura_ms(bq::RIPETIZIONI_MINIME, passo, Finestra::svuota);
    if (!f.nessuna_in_attesa() || f.banco.tabellone->modello().rowCount() < RIGHE) {
        verdetti.non_eseguito("riga nuova o tolta su 10000 righe", "righe in attesa del puntatore");
        return;
    }
    verdetti.giudica("riga nuova o tolta su 10000 righe, senza disegno, < 1 ms",
                     bq::mediana_e_p90_ms(solo), solo.mediana < 1.0);
    const auto con_disegno = bq::misura_ms(
        bq::RIPETIZIONI_MINIME,
        [&] {
            passo();
            f.disegna();
        },
        Finestra::svuota);
    verdetti.giudica("riga nuova o tolta su 10000 righe, disegno 1400x900 compreso, < 16.7 ms",
                     bq::mediana_e_p90_ms(con_disegno), con_disegno.mediana < 16.7);
}

void giudica_messaggio(bq::Verdetti& verdetti, Finestra& f) {
    const json a = bq::surebet_di_prova(5000, 0.0);
    const json b = bq::surebet_di_prova(5000, 0.02);
    bool pari = false;
    const auto tempi = bq::misura_ms(
        bq::RIPETIZIONI_MINIME,
        [&] {
            pari = !pari;
            f.banco.tabellone->_on_nuova_surebet(pari ? b : a, QStringLiteral("1-3"), false);
        },
        Finestra::svuota);
    verdetti.giudica("messaggio su una riga di 10000, senza disegno, < 0.3 ms",
                     bq::mediana_e_p90_ms(tempi), tempi.mediana < 0.3);
}

void giudica_budget_e_ordinamento(bq::Verdetti& verdetti, Finestra& f) {
    double budget = 100.0;
    const auto cambio = bq::misura_ms(
        bq::RIPETIZIONI_MINIME,
        [&] {
            budget = budget == 100.0 ? 137.0 : 100.0;
            f.banco.config["budget"] = budget;
            f.banco.tabellone->_ricalcola_e_rifiltra_tutto();
            f.disegna();
        },
        Finestra::svuota);
    verdetti.giudica("cambio di budget su 10000 righe, disegno 1400x900 compreso, < 16.7 ms",
                     bq::mediana_e_p90_ms(cambio), cambio.mediana < 16.7);
    const auto clic = bq::misura_ms(
        bq::RIPETIZIONI_MINIME,
        [&] {
            f.banco.tabellone->_ordina_per_colonna(2);
            f.disegna();
        },
        Finestra::svuota);
    verdetti.giudica("clic di ordinamento su 10000 righe, disegno compreso, < 50 ms",
                     bq::mediana_e_p90_ms(clic), clic.mediana < 50.0);
}

double secondi_cpu() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// 50 messages a second for five seconds on a window of 2 000 live rows: updates of random rows,
// one new row and one removal in ten, through the feed's queue, with the event loop painting.
void giudica_raffica(bq::Verdetti& verdetti) {
    json lista = json::array();
    for (int i = 0; i < 2000; ++i) {
        lista.push_back(bq::surebet_di_prova(i));
    }
    Finestra f(lista);
    std::uint32_t seme = 12345;
    const auto caso = [&seme](int n) {
        seme = seme * 1664525u + 1013904223u;
        return static_cast<int>((seme >> 8) % static_cast<std::uint32_t>(n));
    };
    int prossima = 2000;
    int inviati = 0;
    QTimer ritmo;
    ritmo.setInterval(20);
    QObject::connect(&ritmo, &QTimer::timeout, [&] {
        json m;
        const int tipo = caso(10);
        if (tipo == 0) {
            m = bq::surebet_di_prova(prossima++);
        } else if (tipo == 1) {
            m = json{{"id", "sb" + std::to_string(caso(prossima))}, {"tipo", "rimozione"}};
        } else {
            m = bq::surebet_di_prova(caso(2000), 0.01 * caso(5));
        }
        f.banco.tabellone->accoda_messaggio(m, QString::number(++inviati), false);
    });
    QEventLoop ciclo;
    QTimer::singleShot(5000, &ciclo, &QEventLoop::quit);
    const double cpu_prima = secondi_cpu();
    QElapsedTimer orologio;
    orologio.start();
    ritmo.start();
    ciclo.exec();
    ritmo.stop();
    const double quota =
        100.0 * (secondi_cpu() - cpu_prima) / (static_cast<double>(orologio.elapsed()) / 1000.0);
    verdetti.giudica("50 messaggi/s con 2000 righe nella finestra < 15% di un core",
                     cifra("%.1f %%", quota), quota < 15.0);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bq::Verdetti verdetti;
    const json lista = bq::snapshot_di_prova(RIGHE);
    giudica_memoria_e_ripristino(verdetti, lista);
    {
        Finestra f(lista);
        giudica_righe(verdetti, f);
        giudica_messaggio(verdetti, f);
        giudica_budget_e_ordinamento(verdetti, f);
    }
    giudica_raffica(verdetti);
    return verdetti.esito();
}
