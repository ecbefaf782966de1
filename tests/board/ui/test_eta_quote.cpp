#include "board/dettaglio/ui/pannello_dettaglio.h"
#include "board/ui/celle_tabellone.h"
#include "board/ui/colonne.h"
#include "board/ui/colori_righe.h"
#include "board/ui/tabellone_surebet.h"
#include "support/ui/banco_tabellone.h"

#include <gtest/gtest.h>
#include <optional>

#include <QApplication>
#include <QBrush>
#include <QDateTime>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimeZone>
#include <QTreeView>
#include <QWidget>

using namespace quillmere;
using namespace quillmere::board;

namespace {

// The two colours an age can take: muted while the price is fresh, the warning colour once it is
// old.
const QColor MUTED("#475569");
const QColor AVVISO("#B45309");

// Two legs, the first with one alternative. With q1 at 2.1 the inverse odds add up to 1/2.1 +
// 1/2.1 = 0.952, below 1, so the row has a profit and is not filtered out for lack of one. The id
// is fixed at "a", so sending it again updates the same row.
json surebet(double q1, double q_alt = 2.0) {
    json s = json::parse(R"({"id": "a", "sport": "Calcio", "match": "Roma vs Lazio",
        "mercato": "1X2", "commence_time": "2030-01-01T20:00:00Z",
        "gambe": [{"esito": "1", "bookmaker": "snai",
                   "alternative": [{"bookmaker": "goldbet"}]},
                  {"esito": "2", "bookmaker": "sisal", "quota": 2.1}]})");
    s["gambe"][0]["quota"] = q1;
    s["gambe"][0]["alternative"][0]["quota"] = q_alt;
    return s;
}

// Where the widget was asked to paint since it was last read.
class RegioniDipinte final : public QObject {
public:
    QRegion regione;

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override {
        if (evento->type() == QEvent::Paint) {
            regione += static_cast<QPaintEvent*>(evento)->region();
        }
        return QObject::eventFilter(oggetto, evento);
    }
};

class FreschezzaQuote : public ::testing::Test {
protected:
    void SetUp() override {
        ColoriRighe c;
        c.testo_muted = MUTED;
        c.testo_default = QColor("#1E293B");
        c.quota_scesa = QColor("#DC2626");
        c.quota_salita = QColor("#15803D");
        c.a_rischio_rimozione = QColor("#FEF3C7");
        c.rischio["Medio"] = AVVISO;
        banco.tabellone->imposta_colori(c);
    }
    test::Linea gamba(int i) { return banco.riga("a").child(i); }
    test::Linea alternativa() { return gamba(0).child(0); }
    void messaggio(const json& s) { banco.tabellone->_on_nuova_surebet(s, "1-0", false); }
    void passa(double secondi) {
        banco.ora += secondi;
        banco.tabellone->_aggiorna_colonna_tempo();
    }
    static QColor colore(const test::Linea& item) {
        return item.data(COL_TROVATA, Qt::ForegroundRole).value<QBrush>().color();
    }

    // The clock starts at a whole number of seconds, far from the 2030 start time in the sample,
    // so the event does not count as near unless a test changes it.
    test::BancoTabellone banco{{.ora = 1'000'000.0}};
};

} // namespace

TEST_F(FreschezzaQuote, UnMessaggioConfermaOCambiaLaQuotaEAzzeraLEta) {
    messaggio(surebet(2.1));
    struct Passo {
        double secondi;
        std::optional<json> messaggio; // sent after the time passed
        QString gamba, alternativa;
        QColor colore;
    };
    const Passo passi[] = {
        {12, std::nullopt, "12s", "12s", MUTED},
        {30, surebet(2.1), "0s", "0s", MUTED}, // same price: confirmed
        {45, std::nullopt, "45s", "45s", MUTED},
        {20, surebet(2.3), "0s", "0s", MUTED}, // the price moved
        {4 * 60 + 59, std::nullopt, "4min", "4min", MUTED},
        {1, std::nullopt, "5min", "5min", AVVISO}, // the threshold's default
    };
    for (const auto& p : passi) {
        passa(p.secondi);
        if (p.messaggio) {
            messaggio(*p.messaggio);
        }
        EXPECT_EQ(gamba(0).text(COL_TROVATA), p.gamba) << p.secondi;
        EXPECT_EQ(gamba(1).text(COL_TROVATA), p.gamba) << p.secondi;
        EXPECT_EQ(alternativa().text(COL_TROVATA), p.alternativa) << p.secondi;
        EXPECT_EQ(colore(gamba(0)), p.colore) << p.secondi;
        EXPECT_EQ(colore(alternativa()), p.colore) << p.secondi;
    }
    // The surebet row keeps its own age and tells the oldest leg's.
    EXPECT_EQ(banco.riga("a").text(COL_TROVATA), "6min");
    EXPECT_EQ(banco.riga("a").toolTip(COL_TROVATA),
              QStringLiteral("Quota più vecchia: 5min (SNAI)"));

    // The threshold is a setting, read at each refresh.
    banco.config["soglia_freschezza_minuti"] = 10;
    passa(0);
    EXPECT_EQ(colore(gamba(0)), MUTED);

    // The detail panel gets the same ages per leg.
    banco.tabellone->imposta_chiave_selezionata("a");
    const auto dati = banco.tabellone->dati_dettaglio_selezionata();
    ASSERT_TRUE(dati);
    EXPECT_EQ(dati->eta_quote.at({"1", "snai"}).testo, "5min");
    EXPECT_FALSE(dati->eta_quote.at({"1", "snai"}).vecchia);
}

TEST_F(FreschezzaQuote, IlRipristinoDaUnLimiteInferioreFinoAlPrimoMessaggioVivo) {
    banco.tabellone->_on_surebet_ripristinate(json::array({surebet(2.1)}));
    EXPECT_EQ(gamba(0).text(COL_TROVATA), QStringLiteral("≥0s"));
    passa(90);
    EXPECT_EQ(gamba(0).text(COL_TROVATA), QStringLiteral("≥1min"));
    EXPECT_EQ(banco.riga("a").toolTip(COL_TROVATA),
              QStringLiteral("Quota più vecchia: ≥1min (SNAI)"));
    // A live message is a real confirmation: the age is exact from then on.
    messaggio(surebet(2.1));
    passa(7);
    EXPECT_EQ(gamba(0).text(COL_TROVATA), "7s");
    EXPECT_EQ(alternativa().text(COL_TROVATA), "7s");
}

TEST_F(FreschezzaQuote, UnaQuotaToltaNonHaEta) {
    json s = surebet(2.1);
    s["gambe"][0]["alternative"][0]["tolta"] = true;
    messaggio(s);
    passa(5);
    EXPECT_EQ(gamba(0).text(COL_TROVATA), "5s");
    EXPECT_EQ(alternativa().text(COL_TROVATA), "");
    banco.tabellone->_on_nuova_surebet(
        json{{"id", "a"}, {"tipo", "a_rischio"}, {"gambe_tolte", {"snai"}}}, "1-1", false);
    passa(5);
    EXPECT_EQ(gamba(0).text(COL_TROVATA), "");
    EXPECT_EQ(gamba(1).text(COL_TROVATA), "10s");
}

TEST_F(FreschezzaQuote, UnaRigaNuovaDalVivoSiIlluminaESiSpegneIlRipristinoMai) {
    const auto alfa = [this](const std::string& id) {
        const QVariant v = banco.riga(id).data(COL_PROFITTO, RUOLO_EVIDENZA);
        return v.isValid() ? v.value<QColor>().alpha() : 0;
    };
    messaggio(surebet(2.1));
    const int all_inizio = alfa("a");
    EXPECT_GT(all_inizio, 0);
    struct Passo {
        double secondi;
        bool accesa;
    };
    const Passo passi[] = {{4, true}, {5.9, true}, {0.2, false}, {30, false}};
    int prima = all_inizio;
    for (const auto& p : passi) {
        banco.ora += p.secondi;
        banco.tabellone->_aggiorna_evidenze();
        EXPECT_EQ(alfa("a") > 0, p.accesa) << p.secondi;
        EXPECT_LE(alfa("a"), prima) << "the highlight only fades";
        prima = alfa("a");
    }
    // A later message on the same row does not make it new again.
    messaggio(surebet(2.3));
    EXPECT_EQ(alfa("a"), 0);

    // After a restart the snapshot brings rows that were already there: none is new.
    json vecchia = surebet(2.1);
    vecchia["id"] = "b";
    banco.tabellone->_on_surebet_ripristinate(json::array({vecchia}));
    EXPECT_EQ(alfa("b"), 0);
}

// A board in a shown window under the application's style sheet, which styles the board's
// items: a styled item ignores the model's backgrounds.
class BachecaConFoglio : public ::testing::Test {
protected:
    void SetUp() override {
        qApp->setStyleSheet(QStringLiteral("QTreeView::item { padding: 5px 2px; border: 0px; }"));
        finestra.resize(700, 300);
        banco.emplace(test::OpzioniBanco{.genitore = &finestra});
        banco->tabellone->albero()->resize(700, 300);
    }
    void TearDown() override { qApp->setStyleSheet(QString()); }
    // The colour drawn inside the row's event cell, clear of its text.
    QColor colore_della_riga() {
        finestra.show();
        banco->tabellone->albero()->clearSelection();
        banco->tabellone->albero()->setCurrentIndex(QModelIndex());
        const QImage immagine = banco->tabellone->albero()->viewport()->grab().toImage();
        const QRect riga =
            banco->tabellone->albero()->visualRect(banco->tabellone->indice_vista("a"));
        return immagine.pixelColor(
            banco->tabellone->albero()->columnViewportPosition(COL_EVENTO_QUOTA) + 2,
            riga.top() + 1);
    }
    QWidget finestra;
    // Built once the style sheet is in place.
    std::optional<test::BancoTabellone> banco;
};

TEST_F(BachecaConFoglio, UnaRigaNuovaSiVedeIlluminata) {
    ColoriRighe c;
    c.quota_salita = QColor("#15803D");
    banco->tabellone->imposta_colori(c);
    banco->tabellone->_on_nuova_surebet(surebet(2.1), "1-0", false);
    const QColor pixel = colore_della_riga();
    // The highlight's green at its starting opacity over the white base.
    QColor atteso("#15803D");
    atteso.setAlphaF(ALFA_EVIDENZA / 255.0);
    const double a = atteso.alphaF();
    // Ordinary alpha blending over white: at an opacity of 0.5, for example, a channel of 21 would
    // become 138.
    const auto fuso = [a](int sopra) {
        return static_cast<int>(sopra * a + 255 * (1 - a));
    };
    // The margin of 3 absorbs rounding in the drawing and in the cast to int.
    EXPECT_NEAR(pixel.red(), fuso(atteso.red()), 3) << pixel.name().toStdString();
    EXPECT_NEAR(pixel.green(), fuso(atteso.green()), 3) << pixel.name().toStdString();
}

TEST_F(BachecaConFoglio, UnaRigaARischioMostraIlSuoSfondo) {
    ColoriRighe c;
    c.a_rischio_rimozione = QColor("#FEF3C7");
    banco->tabellone->imposta_colori(c);
    // Restored, so no new-row highlight over it; then the feed puts it at risk.
    banco->tabellone->_on_surebet_ripristinate(json::array({surebet(2.1)}));
    banco->tabellone->_on_nuova_surebet(json{{"id", "a"}, {"tipo", "a_rischio"}}, "1-1", false);
    const QColor pixel = colore_della_riga();
    // QColor::name() writes lower-case hex, hence the different spelling from the palette above.
    EXPECT_EQ(pixel.name(), QStringLiteral("#fef3c7")) << pixel.name().toStdString();
}

TEST_F(FreschezzaQuote, UnEventoEntroLOraHaLOrologioEPassaIlFiltroAlConfine) {
    const QString orologio = QStringLiteral("\u25F7");
    struct Caso {
        double mancano; // seconds to the start when the message arrives
        bool vicino;
    };
    const Caso casi[] = {
        {3600, true}, {3601, false}, {0, true}, {-1, false}, {1800, true},
    };
    for (const auto& c : casi) {
        banco.config["solo_inizio_vicino"] = false;
        json s = surebet(2.1);
        s["commence_time"] = QDateTime::fromSecsSinceEpoch(
                                 static_cast<qint64>(banco.ora + c.mancano), QTimeZone::utc())
                                 .toString(Qt::ISODate)
                                 .toStdString();
        messaggio(s);
        test::Linea riga = banco.riga("a");
        EXPECT_EQ(riga.text(COL_DATA_EVENTO).endsWith(orologio), c.vicino) << c.mancano;
        banco.config["solo_inizio_vicino"] = true;
        banco.tabellone->_ricalcola_e_rifiltra_tutto();
        EXPECT_EQ(riga.isHidden(), !c.vicino) << c.mancano;
    }
    // Time passing brings a later event within the window: the age timer draws it again.
    json s = surebet(2.1);
    s["commence_time"] =
        QDateTime::fromSecsSinceEpoch(static_cast<qint64>(banco.ora + 3601), QTimeZone::utc())
            .toString(Qt::ISODate)
            .toStdString();
    messaggio(s);
    test::Linea riga = banco.riga("a");
    EXPECT_TRUE(riga.isHidden());
    passa(1);
    EXPECT_FALSE(riga.isHidden());
    EXPECT_TRUE(riga.text(COL_DATA_EVENTO).endsWith(orologio));
    EXPECT_EQ(banco.tabellone->conteggio_visibili(), 1);
    // And the window is a setting.
    banco.config["inizio_vicino_minuti"] = 30;
    passa(0);
    EXPECT_TRUE(riga.isHidden());
    EXPECT_FALSE(riga.text(COL_DATA_EVENTO).endsWith(orologio));
}

TEST_F(FreschezzaQuote, LEtaAvanzaOgniSecondoEDovunqueLaStessa) {
    messaggio(surebet(2.1));
    banco.tabellone->imposta_chiave_selezionata("a");
    banco.ora += 7.6;
    PannelloDettaglio pannello([](const QString&) { return std::map<std::string, QString>{}; });
    pannello.mostra(*banco.tabellone->dati_dettaglio_selezionata());
    const auto eta_nel_pannello = [&pannello] {
        return pannello.tabella()->item(0, 0)->text().section(QLatin1Char('\n'), 1);
    };
    // One clock, one age: the board's cell, its tooltip and the detail panel say the same.
    EXPECT_EQ(gamba(0).text(COL_TROVATA), "7s");
    EXPECT_EQ(banco.riga("a").toolTip(COL_TROVATA), QStringLiteral("Quota più vecchia: 7s (SNAI)"));
    EXPECT_EQ(eta_nel_pannello(), "7s");
    EXPECT_EQ(pannello.tabella()->item(0, 0)->toolTip(),
              QStringLiteral("Quota vista l'ultima volta 7s fa"));

    QTreeView* albero = banco.tabellone->albero();
    albero->resize(1200, 400);
    albero->expandAll();
    albero->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(albero));
    RegioniDipinte dipinte;
    albero->viewport()->installEventFilter(&dipinte);
    QCoreApplication::processEvents();
    dipinte.regione = {};

    // A second later the tick paints the ages on screen again and moves the panel's on.
    banco.ora += 1.0;
    QSignalSpy al_pannello(banco.tabellone.get(), &TabelloneSurebet::eta_dettaglio_da_aggiornare);
    banco.tabellone->_scorri_eta();
    QCoreApplication::processEvents();
    const QAbstractItemModel* vista = albero->model();
    const QModelIndex prima_gamba = vista->index(0, 0, vista->index(0, 0));
    const QRect cella = albero->visualRect(prima_gamba.siblingAtColumn(COL_TROVATA));
    ASSERT_FALSE(cella.isEmpty());
    EXPECT_TRUE(dipinte.regione.contains(cella));
    // Only the age column: the profit column next to it is left alone.
    EXPECT_FALSE(
        dipinte.regione.intersects(albero->visualRect(prima_gamba.siblingAtColumn(COL_PROFITTO))));
    EXPECT_EQ(gamba(0).text(COL_TROVATA), "8s");
    ASSERT_EQ(al_pannello.count(), 1);
    pannello.aggiorna_eta(*banco.tabellone->dati_dettaglio_selezionata());
    EXPECT_EQ(eta_nel_pannello(), "8s");
    EXPECT_EQ(pannello.tabella()->item(0, 0)->toolTip(),
              QStringLiteral("Quota vista l'ultima volta 8s fa"));
}
