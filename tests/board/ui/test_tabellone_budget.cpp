// A budget change writes the stake cells of a row only when the row is read: whatever the user
// then scrolls to, expands or sorts must look exactly as on a board drawn at the new budget.
#include "board/ui/colonne.h"
#include "board/ui/tabellone_surebet.h"
#include "support/ui/banco_tabellone.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTreeView>

using namespace quillmere;
using namespace quillmere::board;

namespace {

// Three legs whose odds grow with i, so the rows differ in profit and stakes: from about 11% for
// s0 to about 26% for s79. The alternative adds a third level to the tree, which must be kept up
// to date as well.
json surebet(int i) {
    json s = json::parse(R"({"sport": "Calcio - Serie A", "mercato": "1X2",
        "commence_time": "2030-01-01T20:00:00Z",
        "gambe": [{"esito": "1", "bookmaker": "snai"},
                  {"esito": "X", "bookmaker": "sisal"},
                  {"esito": "2", "bookmaker": "lottomatica",
                   "alternative": [{"bookmaker": "goldbet", "quota": 3.9}]}]})");
    s["id"] = "s" + std::to_string(i);
    s["match"] = "Casa " + std::to_string(i) + " vs Ospiti";
    s["gambe"][0]["quota"] = 2.6 + 0.01 * i;
    s["gambe"][1]["quota"] = 3.7;
    s["gambe"][2]["quota"] = 4.1 + 0.003 * i;
    return s;
}

// Low enough that some stakes are marked as not covered, and more of them at a higher budget.
struct Banco : test::BancoTabellone {
    explicit Banco(double budget)
        : BancoTabellone({.config = {{"budget", budget}},
                          .saldi = {{"snai", 45.0}, {"goldbet", 30.0}, {"sisal", 500.0}},
                          .ora = 1'800'000'000.0}) {
        json lista = json::array();
        for (int i = 0; i < 80; ++i) {
            lista.push_back(surebet(i));
        }
        tabellone->_on_surebet_ripristinate(lista);
        QTreeView* albero = tabellone->albero();
        albero->resize(1200, 500);
        albero->show();
        QApplication::processEvents();
    }

    void cambia_budget(double budget) {
        config["budget"] = budget;
        tabellone->_ricalcola_e_rifiltra_tutto();
        // Lets the visible rows be painted at this budget before anything else happens, as in real
        // use.
        QApplication::processEvents();
    }

    QImage schermo() const {
        QTreeView* albero = tabellone->albero();
        QApplication::processEvents();
        return albero->grab().toImage();
    }

    // Each cell of each row as text, colour, boldness and tooltip.
    std::vector<std::string> celle() const {
        std::vector<std::string> out;
        const std::function<void(const test::Linea&)> riga = [&](const test::Linea& x) {
            for (int c = 0; c < NUMERO_COLONNE; ++c) {
                out.push_back((x.text(c) + '|' + x.foreground(c).color().name() + '|' +
                               (x.font(c).bold() ? "b" : "") + '|' + x.toolTip(c))
                                  .toStdString());
            }
            for (int k = 0; k < x.childCount(); ++k) {
                riga(x.child(k));
            }
        };
        for (const test::Linea& r : righe_albero()) {
            riga(r);
        }
        return out;
    }
};

void scorri(QTreeView* albero, double frazione) {
    QScrollBar* barra = albero->verticalScrollBar();
    barra->setValue(static_cast<int>(barra->maximum() * frazione));
}

struct Caso {
    const char* nome;
    std::vector<double> budget_prima; // budget changes before the one compared
    std::function<void(TabelloneSurebet&)> azione;
};

} // namespace

TEST(TabelloneBudget, LeRigheLetteDopoIlCambioSonoComeDisegnateDaCapo) {
    const double budget = 137.0;
    const std::vector<Caso> casi = {
        {"nessuna azione",
         {},
         [](TabelloneSurebet&) {
         }},
        {"scorre a metà",
         {},
         [](TabelloneSurebet& t) {
             scorri(t.albero(), 0.5);
         }},
        {"scorre in fondo",
         {},
         [](TabelloneSurebet& t) {
             scorri(t.albero(), 1.0);
         }},
        {"due cambi, poi in fondo",
         {60.0},
         [](TabelloneSurebet& t) {
             scorri(t.albero(), 1.0);
         }},
        {"chiude e riapre una riga lontana",
         {},
         [](TabelloneSurebet& t) {
             QTreeView* a = t.albero();
             const QModelIndex riga = a->model()->index(70, 0);
             a->collapse(riga);
             scorri(a, 1.0);
             a->expand(riga);
         }},
        {"ordina per puntata, decrescente",
         {},
         [](TabelloneSurebet& t) {
             t._ordina_per_colonna(COL_PUNTATA);
             t._ordina_per_colonna(COL_PUNTATA);
         }},
        {"ordina per evento, poi in fondo",
         {},
         [](TabelloneSurebet& t) {
             t._ordina_per_colonna(COL_EVENTO_QUOTA);
             scorri(t.albero(), 1.0);
         }},
        {"filtro che nasconde le righe in cima",
         {},
         [](TabelloneSurebet& t) {
             for (int i = 0; i < 30; ++i) {
                 t.nascondi_a_mano("s" + std::to_string(79 - i));
             }
         }},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        Banco cambiato(100.0);
        for (const double b : caso.budget_prima) {
            cambiato.cambia_budget(b);
        }
        cambiato.cambia_budget(budget);
        caso.azione(*cambiato.tabellone);

        Banco da_capo(budget);
        caso.azione(*da_capo.tabellone);

        // What is painted first: reading the cells would write every row.
        const QImage a = cambiato.schermo();
        const QImage b = da_capo.schermo();
        EXPECT_TRUE(a == b);
        EXPECT_EQ(cambiato.celle(), da_capo.celle());
        ASSERT_TRUE(cambiato.tabellone->record("s0")->risultato.has_value());
        EXPECT_EQ(cambiato.tabellone->record("s0")->risultato->stake.budget_reale,
                  da_capo.tabellone->record("s0")->risultato->stake.budget_reale);
    }
}
