// The board's delegate leaves the style out of cells with nothing to show: with or without the
// application's style sheet, the board must look exactly as when every cell goes through the
// style under the row's background and highlight.
#include "app/ui/stile_app.h"
#include "board/ui/colonne.h"
#include "board/ui/tabellone_surebet.h"
#include "support/ui/banco_tabellone.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

#include <QApplication>
#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QWidget>

using namespace quillmere;
using namespace quillmere::board;

namespace {

// Every cell through the style, under the row's own background and the new-row highlight; a
// selected cell keeps the text colour the program gave it.
class DelegatoDiRiferimento final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* opzione, const QModelIndex& indice) const override {
        QStyledItemDelegate::initStyleOption(opzione, indice);
        if (const QVariant testo = indice.data(Qt::ForegroundRole); testo.canConvert<QBrush>()) {
            opzione->palette.setBrush(QPalette::HighlightedText, testo.value<QBrush>());
        }
    }
    void paint(QPainter* pittore, const QStyleOptionViewItem& opzione,
               const QModelIndex& indice) const override {
        if (const QVariant sfondo = indice.data(Qt::BackgroundRole); sfondo.canConvert<QBrush>()) {
            const QBrush pennello = sfondo.value<QBrush>();
            if (pennello.style() != Qt::NoBrush) {
                pittore->fillRect(opzione.rect, pennello);
            }
        }
        if (const QVariant colore = indice.data(RUOLO_EVIDENZA); colore.isValid()) {
            pittore->fillRect(opzione.rect, colore.value<QColor>());
        }
        QStyledItemDelegate::paint(pittore, opzione, indice);
    }
};

json surebet(const std::string& id, double q1) {
    json s = json::parse(R"({"sport": "Calcio - Serie A", "mercato": "1X2",
        "commence_time": "2030-01-01T20:00:00Z",
        "gambe": [{"esito": "1", "bookmaker": "snai",
                   "alternative": [{"bookmaker": "goldbet", "quota": 2.0}]},
                  {"esito": "2", "bookmaker": "sisal", "quota": 2.1}]})");
    s["id"] = id;
    s["match"] = "Casa " + id + " vs Ospiti";
    s["gambe"][0]["quota"] = q1;
    return s;
}

struct Caso {
    const char* nome;
    QString foglio;
};

TEST(DelegatoEvidenza, DisegnaComeLoStileCellaPerCella) {
    const Caso casi[] = {
        {"senza foglio di stile", QString()},
        {"foglio notte", app::stile_app(QStringLiteral("notte"))},
        {"foglio giorno", app::stile_app(QStringLiteral("giorno"))},
    };
    for (const Caso& caso : casi) {
        qApp->setStyleSheet(caso.foglio);
        QWidget finestra;
        finestra.resize(900, 400);
        test::BancoTabellone banco({.saldi = {{"snai", 10.0}}, .genitore = &finestra});
        QTreeView* albero = banco.tabellone->albero();
        albero->resize(900, 400);
        // Restored rows, one of them at risk (its own background), one new from the feed
        // (highlighted), and a selected current row.
        banco.tabellone->_on_surebet_ripristinate(
            json::array({surebet("a", 2.1), surebet("b", 2.2), surebet("c", 2.3)}));
        banco.tabellone->_on_nuova_surebet(json{{"id", "b"}, {"tipo", "a_rischio"}}, "1-1", false);
        banco.tabellone->_on_nuova_surebet(surebet("d", 2.4), "1-2", false);
        finestra.show();
        albero->setCurrentIndex(banco.tabellone->indice_vista("c"));
        QApplication::processEvents();

        const QImage nostro = albero->viewport()->grab().toImage();
        QAbstractItemDelegate* proprio = albero->itemDelegate();
        DelegatoDiRiferimento riferimento;
        albero->setItemDelegate(&riferimento);
        const QImage atteso = albero->viewport()->grab().toImage();
        albero->setItemDelegate(proprio);
        EXPECT_EQ(nostro, atteso) << caso.nome;
    }
    qApp->setStyleSheet(QString());
}

TEST(DelegatoEvidenza, UnaRigaSelezionataTieneIlRossoDelSaldoInsufficiente) {
    const Caso casi[] = {
        {"foglio notte", app::stile_app(QStringLiteral("notte"))},
        {"foglio giorno", app::stile_app(QStringLiteral("giorno"))},
    };
    // Clearly red: far more red than green or blue.
    const auto rosso = [](const QColor& c) {
        return c.red() > 180 && c.green() < 140 && c.blue() < 140;
    };
    for (const Caso& caso : casi) {
        qApp->setStyleSheet(caso.foglio);
        QWidget finestra;
        finestra.resize(900, 400);
        test::BancoTabellone banco(
            {.saldi = {{"snai", 10.0}, {"sisal", 1000.0}}, .genitore = &finestra});
        banco.config["preferisci_book_conti"] = false;
        QTreeView* albero = banco.tabellone->albero();
        albero->resize(900, 400);
        banco.tabellone->_on_nuova_surebet(surebet("d", 2.1), "1-0", false);
        albero->expandAll();
        finestra.show();
        const QModelIndex riga = banco.tabellone->indice_vista("d");
        const QModelIndex gamba = albero->model()->index(0, COL_PUNTATA, riga);
        ASSERT_TRUE(gamba.data(Qt::ToolTipRole).toString().contains("Saldo insufficiente"))
            << caso.nome;
        albero->selectionModel()->setCurrentIndex(gamba, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
        QApplication::processEvents();
        ASSERT_TRUE(albero->selectionModel()->isSelected(gamba)) << caso.nome;

        const QImage immagine = albero->viewport()->grab().toImage();
        const QRect cella = albero->visualRect(gamba);
        bool trovato = false;
        for (int y = cella.top(); y <= cella.bottom() && !trovato; ++y) {
            for (int x = cella.left(); x <= cella.right() && !trovato; ++x) {
                trovato = rosso(immagine.pixelColor(x, y));
            }
        }
        EXPECT_TRUE(trovato) << caso.nome;
    }
    qApp->setStyleSheet(QString());
}

} // namespace
