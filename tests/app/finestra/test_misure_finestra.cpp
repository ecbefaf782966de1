#include "app/finestra/azioni_riga.h"
#include "app/finestra/dialogo_quota_manuale.h"
#include "app/finestra/finestra_principale.h"
#include "app/ui/aspetto_avvio.h"
#include "app/ui/header_bar.h"
#include "base/ui/casella_decimale.h"
#include "base/ui/etichetta_troncata.h"
#include "board/dettaglio/ui/pannello_dettaglio.h"
#include "board/ui/colonne.h"
#include "board/ui/tabellone_surebet.h"
#include "platform/browser.h"
#include "support/ui/dal_feed.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace quillmere;
using app::FinestraPrincipale;
using quillmere::json;

namespace {

json surebet(const std::string& id, const std::string& match) {
    json s = json::parse(R"({"sport": "Calcio - Serie A", "mercato": "1X2",
        "mercato_etichetta": "Esito finale", "commence_time": "2026-12-21T18:30:00+01:00",
        "gambe": [
          {"esito": "1", "bookmaker": "snai", "quota": 3.29, "url": "https://snai.example/e1"},
          {"esito": "X", "bookmaker": "sisal", "quota": 3.6, "url": "https://sisal.example/e1"},
          {"esito": "2", "bookmaker": "goldbet", "quota": 3.4, "url": "https://gb.example/e1"}]})");
    s["id"] = id;
    s["match"] = match;
    return s;
}

// The main window as the user sees it: the theme's sheet, its default size, a few rows.
class MisureFinestra : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("LOCALAPPDATA", dir.path().toUtf8());
        app::applica_tema_avvio(qApp, QStringLiteral("notte"));
        finestra = std::make_unique<FinestraPrincipale>(std::nullopt, nullptr);
        finestra->config()["audio_attivo"] = false;
        const char* partite[] = {"Bronzetti L. - Sakkari M.", "Real Sociedad B - Racing Ferrol",
                                 "Alfa - Beta"};
        int n = 0;
        for (const char* p : partite) {
            ++n;
            test::dal_feed(*finestra, surebet("s" + std::to_string(n), p),
                           QString::number(n) + QStringLiteral("-0"), false);
        }
        finestra->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        finestra.reset();
        qApp->setStyleSheet(QString());
        platform::imposta_apritore_url({});
    }
    QTreeView* albero() { return finestra->tabellone()->albero(); }
    board::PannelloDettaglio* dettaglio() {
        return finestra->findChild<board::PannelloDettaglio*>();
    }
    void seleziona(const std::string& chiave) {
        albero()->setCurrentIndex(finestra->tabellone()->indice_vista(chiave));
        QApplication::processEvents();
    }
    std::vector<int> posizioni_intestazione() {
        std::vector<int> p;
        for (int c = 0; c < board::NUMERO_COLONNE; ++c) {
            p.push_back(albero()->header()->sectionViewportPosition(c));
        }
        return p;
    }
    QTemporaryDir dir;
    std::unique_ptr<FinestraPrincipale> finestra;
};

} // namespace

TEST_F(MisureFinestra, IlPrimoClicPerOrdinareNonSpostaLIntestazione) {
    for (const int colonna : {board::COL_PROFITTO, board::COL_DATA_EVENTO, board::COL_PUNTATA}) {
        const std::vector<int> prima = posizioni_intestazione();
        albero()->header()->sectionClicked(colonna);
        QApplication::processEvents();
        EXPECT_EQ(posizioni_intestazione(), prima) << "colonna " << colonna;
    }
}

TEST_F(MisureFinestra, LaColonnaEventoPrendeLoSpazioAncheConIBottoniDiCopertura) {
    for (const bool su_ogni_gamba : {false, true}) {
        // The anchor mode puts a coverage button on every leg of the detail panel.
        finestra->config()["copertura_emergenza_su_scoperta"] = !su_ogni_gamba;
        seleziona("s1");
        finestra->resize(1400, 900);
        QApplication::processEvents();
        const int evento = albero()->columnWidth(board::COL_EVENTO_QUOTA);
        for (int c = 0; c < board::NUMERO_COLONNE; ++c) {
            if (c != board::COL_EVENTO_QUOTA && !albero()->isColumnHidden(c)) {
                EXPECT_GT(evento, albero()->columnWidth(c))
                    << "colonna " << c << (su_ogni_gamba ? " con copertura" : "");
            }
        }
        // The others show their content whole.
        const QModelIndex riga = finestra->tabellone()->indice_vista("s1");
        for (const int c : {board::COL_DATA_EVENTO, board::COL_PROFITTO, board::COL_PUNTATA}) {
            EXPECT_GE(albero()->columnWidth(c), albero()->fontMetrics().horizontalAdvance(
                                                    riga.siblingAtColumn(c).data().toString()))
                << "colonna " << c;
        }
    }
}

TEST_F(MisureFinestra, LaDataDiUnEventoVicinoSiVedeInteraConLOrologio) {
    json s = surebet("vicino", "Gamma - Delta");
    s["commence_time"] =
        QDateTime::currentDateTimeUtc().addSecs(30 * 60).toString(Qt::ISODate).toStdString();
    test::dal_feed(*finestra, s, QStringLiteral("9-0"), false);
    QApplication::processEvents();
    for (const QSize misura : {QSize(1100, 760), QSize(1600, 900)}) {
        finestra->resize(misura);
        QApplication::processEvents();
        const QModelIndex cella =
            finestra->tabellone()->indice_vista("vicino", board::COL_DATA_EVENTO);
        const QString testo = cella.data().toString();
        ASSERT_TRUE(testo.endsWith(QStringLiteral("\u25F7"))) << testo.toStdString();
        // The cell's text area: the sheet's padding and the style's text margins aside.
        const int spazio = albero()->visualRect(cella).width() - 10;
        EXPECT_GE(spazio, albero()->fontMetrics().horizontalAdvance(testo)) << misura.width();
        // Drawn from the board's own font, not a fallback that may be missing.
        EXPECT_TRUE(albero()->fontMetrics().inFontUcs4(testo.back().unicode()));
    }
}

TEST_F(MisureFinestra, LaFinestraHaUnaMisuraMinimaEIChipNonLaAllargano) {
    app::HeaderBar* header = finestra->header();
    finestra->resize(300, 200);
    QApplication::processEvents();
    EXPECT_GE(finestra->width(), header->minimumSizeHint().width());
    EXPECT_GE(finestra->height(), 480);
    // Nothing in the header overlaps its neighbour.
    EXPECT_LE(header->pulsante_esci()->geometry().right(), header->width());
    EXPECT_LT(
        header->pulsante_notte()->mapTo(header, QPoint(header->pulsante_notte()->width(), 0)).x(),
        header->spin_puntata->mapTo(header, QPoint(0, 0)).x());

    finestra->resize(1400, 900);
    QApplication::processEvents();
    const int larghezza_chip = header->lbl_conti->width();
    const int minimo = finestra->minimumSizeHint().width();
    for (const char* testo : {" Disponibile: 12,00 € ", " Disponibile: 123456,78 € ",
                              " Disponibile: 12345678901,23 € "}) {
        header->lbl_conti->setText(QString::fromUtf8(testo));
        header->lbl_in_gioco->setText(QString::fromUtf8(testo));
        QApplication::processEvents();
        EXPECT_EQ(header->lbl_conti->width(), larghezza_chip) << testo;
        EXPECT_EQ(finestra->minimumSizeHint().width(), minimo) << testo;
        EXPECT_EQ(finestra->width(), 1400) << testo;
    }
}

TEST_F(MisureFinestra, UnTitoloLungoFinisceConIPuntiniEResoIntero) {
    const std::string lungo = "Associazione Sportiva Dilettantistica Polisportiva Lunghissima - "
                              "Unione Calcio Altrettanto Lunga e Ancora Piu' Lunga";
    test::dal_feed(*finestra, surebet("lungo", lungo), "9-0", false);
    seleziona("lungo");
    base::EtichettaTroncata* titolo = dettaglio()->lbl_titolo();
    const QString mostrato = titolo->testo_mostrato();
    EXPECT_TRUE(mostrato.endsWith(QChar(0x2026))) << mostrato.toStdString();
    EXPECT_LE(titolo->fontMetrics().horizontalAdvance(mostrato), titolo->contentsRect().width());
    EXPECT_EQ(titolo->text().toStdString(), lungo);
    EXPECT_EQ(titolo->toolTip().toStdString(), lungo);
    // The long title does not widen the panel.
    EXPECT_LT(titolo->minimumSizeHint().width(), 40);

    seleziona("s3");
    EXPECT_EQ(titolo->testo_mostrato(), QStringLiteral("Alfa - Beta"));
}

TEST_F(MisureFinestra, ApriBookSenzaBrowserLoDiceNellaBarraDiStato) {
    std::vector<std::string> chiesti;
    platform::imposta_apritore_url([&](const std::string& url) {
        chiesti.push_back(url);
        return false;
    });
    seleziona("s1");
    auto* apri = dettaglio()->findChild<QPushButton*>(QStringLiteral("labApriBook"));
    ASSERT_NE(apri, nullptr);
    apri->click();
    ASSERT_EQ(chiesti.size(), 1u);
    EXPECT_EQ(finestra->statusBar()->currentMessage(), app::MESSAGGIO_BROWSER_NON_DISPONIBILE);

    finestra->statusBar()->clearMessage();
    platform::imposta_apritore_url([](const std::string&) { return true; });
    apri->click();
    EXPECT_TRUE(finestra->statusBar()->currentMessage().isEmpty());
}

TEST_F(MisureFinestra, LaQuotaVistaSulSitoLeggeVirgolaEPuntoInOgniLocale) {
    const QLocale prima;
    QLocale::setDefault(QLocale::c());
    struct Caso {
        const char* digitato;
        double atteso;
    };
    // Above the stream's 3.6, so that the row stays a surebet and selected.
    const Caso casi[] = {{"4,72", 4.72}, {"5.15", 5.15}, {"12,5", 12.5}, {"7", 7.0}};
    for (const auto& caso : casi) {
        finestra->domande().quota_manuale = [&](const board::DomandaQuotaManuale& d) {
            app::DialogoQuotaManuale dialogo(d);
            EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Quota vista sul sito"));
            EXPECT_EQ(dialogo.casella()->decimals(), 3);
            QLineEdit* campo = dialogo.casella()->findChild<QLineEdit*>();
            campo->selectAll();
            QTest::keyClicks(campo, QString::fromLatin1(caso.digitato));
            return std::optional<double>(dialogo.valore());
        };
        seleziona("s1");
        finestra->_lab_modifica_quota_manuale(1);
        const auto& quote = finestra->tabellone()->record("s1")->quote_manuali;
        ASSERT_EQ(quote.count(1), 1u) << caso.digitato;
        EXPECT_DOUBLE_EQ(quote.at(1), caso.atteso) << caso.digitato;
    }
    QLocale::setDefault(prima);
}
