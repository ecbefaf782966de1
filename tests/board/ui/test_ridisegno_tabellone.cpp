// The board paints a changed row again only where it is on screen, at most once a frame however
// many messages touched it, and not at all for a row below the visible part of the list.
#include "board/ui/colonne.h"
#include "board/ui/tabellone_surebet.h"
#include "support/ui/banco_tabellone.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QRegion>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

using namespace quillmere;
using namespace quillmere::board;

namespace {

json surebet(int i, double quota) {
    json s = json::parse(R"({"sport": "Calcio - Serie A", "mercato": "1X2",
        "commence_time": "2030-01-01T20:00:00Z",
        "gambe": [{"esito": "1", "bookmaker": "snai"}, {"esito": "2", "bookmaker": "sisal",
                   "alternative": [{"bookmaker": "goldbet", "quota": 2.0}]}]})");
    s["id"] = "sb" + std::to_string(i);
    s["match"] = "Casa " + std::to_string(i) + " vs Ospiti";
    s["gambe"][0]["quota"] = quota;
    s["gambe"][1]["quota"] = 2.10;
    return s;
}

// The regions the list's viewport was painted in.
class Pitture final : public QObject {
public:
    std::vector<QRegion> regioni;

protected:
    bool eventFilter(QObject* /*oggetto*/, QEvent* evento) override {
        if (evento->type() == QEvent::Paint) {
            regioni.push_back(static_cast<QPaintEvent*>(evento)->region());
        }
        return false;
    }
};

void gira_per_ms(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

struct Finestra {
    QWidget finestra;
    test::BancoTabellone banco{{.config = {{"budget", 100.0}}}};
    Pitture pitture;

    Finestra() {
        auto* disposizione = new QVBoxLayout(&finestra);
        disposizione->addWidget(banco.tabellone->albero());
        finestra.resize(900, 300);
        json lista = json::array();
        for (int i = 0; i < 60; ++i) {
            lista.push_back(surebet(i, 2.05));
        }
        banco.tabellone->_on_surebet_ripristinate(lista);
        finestra.show();
        QEvent fuori(QEvent::Leave);
        QCoreApplication::sendEvent(banco.tabellone->albero(), &fuori);
        gira_per_ms(100);
        banco.tabellone->albero()->viewport()->installEventFilter(&pitture);
    }
    QRect rettangolo(const std::string& chiave) const {
        const QTreeView* albero = banco.tabellone->albero();
        return albero->visualRect(
            albero->model()->index(banco.ordine().indexOf(QString::fromStdString(chiave)), 0));
    }
};

TEST(RidisegnoTabellone, UnaRigaCambiataSiRidipingeSoloDoveSiVedeUnaVoltaPerFotogramma) {
    Finestra f;
    // Newest on top: sb58 is on screen, sb0 far below it.
    const QRect visibile = f.rettangolo("sb58");
    ASSERT_TRUE(visibile.intersects(f.banco.tabellone->albero()->viewport()->rect()));
    // Three messages, each handled and painted in an event-loop turn of its own.
    QElapsedTimer durata;
    durata.start();
    for (const double quota : {2.06, 2.07, 2.08}) {
        f.banco.tabellone->_on_nuova_surebet(surebet(58, quota), QStringLiteral("1-1"), false);
        QCoreApplication::processEvents();
    }
    const qint64 fotogrammi = 1 + durata.elapsed() / 16;
    gira_per_ms(80);
    ASSERT_FALSE(f.pitture.regioni.empty());
    EXPECT_LE(static_cast<qint64>(f.pitture.regioni.size()), fotogrammi)
        << "at most one paint a frame";
    const QRegion dipinta = f.pitture.regioni.front();
    EXPECT_TRUE(dipinta.contains(visibile.adjusted(1, 1, -1, -1)));
    EXPECT_LT(dipinta.boundingRect().height(),
              f.banco.tabellone->albero()->viewport()->height() / 2)
        << "only the row and its lines, not the whole list";

    f.pitture.regioni.clear();
    f.banco.tabellone->_on_nuova_surebet(surebet(0, 2.09), QStringLiteral("1-2"), false);
    gira_per_ms(80);
    EXPECT_TRUE(f.pitture.regioni.empty()) << "a row off screen is not painted";
    EXPECT_TRUE(f.banco.tabellone->albero()->viewport()->grab().size().isValid());
    EXPECT_TRUE(test::linea(*f.banco.tabellone, "sb0")
                    .child(0)
                    .text(COL_EVENTO_QUOTA)
                    .contains(QStringLiteral("2.09")))
        << "the cell itself tells the new odds when asked";
}

} // namespace
