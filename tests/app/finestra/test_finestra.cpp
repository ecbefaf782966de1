#include "app/finestra/finestra_principale.h"
#include "app/ui/errore_fatale.h"
#include "app/ui/header_bar.h"
#include "app/ui/misura_schermo.h"
#include "base/ui/casella_decimale.h"
#include "board/filtri/ui/pannello_filtri_lab.h"
#include "board/ui/colonne.h"
#include "board/ui/tabellone_surebet.h"
#include "portfolio/ui/modello_movimenti.h"
#include "portfolio/ui/pannello_movimenti.h"
#include "portfolio/ui/pannello_registro.h"
#include "portfolio/ui/pannello_statistiche.h"
#include "portfolio/vornic_portafoglio.h"
#include "support/ui/banco_tabellone.h"
#include "support/ui/dal_feed.h"

#include <fstream>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace quillmere;
using app::FinestraPrincipale;
using quillmere::json;

namespace {

json surebet(const std::string& id, double q1) {
    json s =
        json::parse(R"({"sport": "Calcio - Serie A", "match": "Roma vs Lazio", "mercato": "1X2",
        "gambe": [{"esito": "1", "bookmaker": "snai"}, {"esito": "2", "bookmaker": "sisal", "quota": 2.1}]})");
    s["id"] = id;
    s["gambe"][0]["quota"] = q1;
    return s;
}

json config_su_disco(const QTemporaryDir& dir) {
    std::ifstream f(dir.filePath("Quillmere/vornic_config_lab.json").toStdString());
    return f ? json::parse(f) : json();
}

class Finestra : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("LOCALAPPDATA", dir.path().toUtf8());
        finestra = std::make_unique<FinestraPrincipale>(std::nullopt, nullptr);
    }
    QTemporaryDir dir;
    std::unique_ptr<FinestraPrincipale> finestra;
};

} // namespace

TEST_F(Finestra, StrutturaENomiDegliOggetti) {
    EXPECT_EQ(finestra->windowTitle(), "Quillmere");
    EXPECT_EQ(finestra->size(), QSize(1400, 900));
    EXPECT_TRUE(finestra->findChild<QWidget*>("labRoot"));
    EXPECT_TRUE(finestra->findChild<QWidget*>("labListaWrap"));
    EXPECT_EQ(finestra->findChild<QLabel*>("labListaTitolo")->text(), "Surebet");
    EXPECT_EQ(finestra->badge()->text(), "0");
    EXPECT_EQ(finestra->stack()->objectName(), "labStackDestra");
    EXPECT_EQ(finestra->stack()->count(), 7);
    EXPECT_EQ(finestra->stack()->minimumWidth(), 220);
    QLabel* pill = finestra->indicatore_connessione();
    EXPECT_EQ(pill->objectName(), "labConnesso");
    EXPECT_EQ(pill->text(), "In avvio…");
    EXPECT_FALSE(pill->property("ok").toBool());
    EXPECT_EQ(finestra->statusBar()->currentMessage(),
              "Non connesso: effettua l'accesso per ricevere lo stream.");
    EXPECT_EQ(
        finestra->header()->spin_puntata->toolTip(),
        "Importo totale da ripartire sulle gambe (es. 100 €). Indipendente dal totale Conti.");
    EXPECT_EQ(finestra->tema(), "notte");
    EXPECT_EQ(finestra->header()->lbl_conti->text(), " Disponibile: 0,00 € ");
    // The filter lists were pre-loaded and saved once.
    EXPECT_EQ(config_su_disco(dir)["sport_noti"].size(), 31u);

    finestra->_set_connesso(true, "Connesso, in attesa di surebet da Drussel...");
    EXPECT_EQ(pill->text(), "Connesso");
    EXPECT_EQ(pill->toolTip(), "Connesso, in attesa di surebet da Drussel...");
    EXPECT_TRUE(pill->property("ok").toBool());
}

TEST_F(Finestra, ProporzioniDelloSplitter) {
    EXPECT_EQ(app::proporzioni_split(1000), std::make_pair(600, 400));
    EXPECT_EQ(app::proporzioni_split(1200), std::make_pair(720, 480));
    EXPECT_EQ(app::proporzioni_split(400), std::make_pair(220, 180));
    EXPECT_EQ(app::proporzioni_split(0), std::make_pair(0, 0));

    finestra->show();
    QApplication::processEvents();
    QSplitter* s = finestra->splitter();
    const auto attese = app::proporzioni_split(s->width());
    EXPECT_NEAR(s->sizes().value(1), attese.second, s->handleWidth() + 1);
    // Once the user moved the splitter, resizing keeps the user's sizes.
    s->setSizes({300, s->width() - 300});
    Q_EMIT s->splitterMoved(300, 1);
    const QList<int> utente = s->sizes();
    finestra->resize(1300, 900);
    QApplication::processEvents();
    EXPECT_TRUE(finestra->split_utente_mosso());
    // The splitter shares the lost width out, but the proportions are not applied again.
    const int proporzionale = app::proporzioni_split(s->width()).first;
    EXPECT_LT(std::abs(s->sizes().value(0) - utente.value(0)),
              std::abs(proporzionale - utente.value(0)) / 4);
}

TEST_F(Finestra, MessaggiBudgetETema) {
    test::dal_feed(*finestra, surebet("a", 2.1), "1-0", false);
    test::dal_feed(*finestra, surebet("b", 2.2), "1-1", false);
    EXPECT_EQ(finestra->badge()->text(), "2");
    const test::Linea a = test::linea(*finestra->tabellone(), "a");
    EXPECT_EQ(a.text(board::COL_PUNTATA), "100€");

    finestra->header()->spin_puntata->setValue(200);
    EXPECT_EQ(a.text(board::COL_PUNTATA), "200€");
    EXPECT_EQ(config_su_disco(dir)["budget"], 200.0);

    test::dal_feed(*finestra, surebet("a", 2.0), "1-2", false);
    EXPECT_FALSE(a.child(0).text(board::COL_QUOTA_PRECEDENTE).isEmpty());
    QSignalSpy temi(finestra->header(), &app::HeaderBar::tema_changed);
    finestra->header()->pulsante_notte()->click(); // already current: nothing
    EXPECT_EQ(temi.count(), 0);
    EXPECT_FALSE(config_su_disco(dir).contains("tema_ui") &&
                 config_su_disco(dir)["tema_ui"] == "giorno");
    finestra->header()->pulsante_giorno()->click();
    EXPECT_EQ(finestra->tema(), "giorno");
    EXPECT_EQ(a.child(0).text(board::COL_QUOTA_PRECEDENTE), "");
    EXPECT_EQ(config_su_disco(dir)["tema_ui"], "giorno");
    EXPECT_EQ(a.foreground(board::COL_PROFITTO).color(), QColor(0x15, 0x80, 0x3D));
}

TEST_F(Finestra, NavigazioneConModificheNonSalvate) {
    std::vector<QString> domande;
    auto risposta = FinestraPrincipale::RispostaModifiche::annulla;
    finestra->domande().modifiche_non_salvate = [&](const QString& titolo) {
        domande.push_back(titolo);
        return risposta;
    };
    finestra->_on_lab_nav("conti");
    EXPECT_EQ(finestra->nav_corrente(), "conti");
    EXPECT_EQ(finestra->stack()->currentIndex(), 1);
    finestra->_on_lab_nav("registro");
    EXPECT_EQ(finestra->nav_corrente(), "registro");
    EXPECT_EQ(finestra->stack()->currentIndex(), 2);
    EXPECT_TRUE(domande.empty()); // neither page holds unsaved changes

    finestra->_on_lab_nav("filtri");
    EXPECT_EQ(finestra->nav_corrente(), "filtri");
    EXPECT_EQ(finestra->stack()->currentIndex(), 3);
    EXPECT_TRUE(finestra->header()->pulsante_nav("filtri")->property("active").toBool());
    auto* lista = finestra->pannello_filtri()->checklist_sport();
    auto* casella = lista->findChild<QCheckBox*>();
    ASSERT_NE(casella, nullptr);
    casella->setChecked(false);
    ASSERT_TRUE(finestra->pannello_filtri()->is_dirty());

    finestra->_on_lab_nav("surebet");
    EXPECT_EQ(domande, std::vector<QString>{"Filtri"});
    EXPECT_EQ(finestra->nav_corrente(), "filtri");
    EXPECT_EQ(finestra->stack()->currentIndex(), 3);
    EXPECT_TRUE(finestra->header()->pulsante_nav("filtri")->property("active").toBool());
    EXPECT_FALSE(finestra->header()->pulsante_nav("surebet")->property("active").toBool());

    risposta = FinestraPrincipale::RispostaModifiche::salva;
    finestra->_on_lab_nav("impostazioni");
    EXPECT_EQ(finestra->nav_corrente(), "impostazioni");
    EXPECT_FALSE(config_su_disco(dir)["sport_esclusi"].empty());

    finestra->_on_lab_nav("surebet");
    EXPECT_EQ(finestra->nav_corrente(), "surebet");
    EXPECT_EQ(domande.size(), 2u); // the settings had nothing unsaved
}

TEST_F(Finestra, LogoutRifiutatoLasciaTuttoAttivo) {
    bool chiesto = false;
    finestra->domande().conferma_logout = [&] {
        chiesto = true;
        return false;
    };
    finestra->show();
    finestra->header()->pulsante_esci()->click();
    EXPECT_TRUE(chiesto);
    EXPECT_TRUE(finestra->isVisible());
    EXPECT_FALSE(finestra->_riapri_login());
}

// Both themes keep the navy header; the list card turns white by day. With
// QUILLMERE_CARTELLA_SCREENSHOT set the two views are also saved there.
TEST_F(Finestra, AspettoNeiDueTemi) {
    for (int i = 0; i < 6; ++i) {
        json s = surebet("s" + std::to_string(i), 2.0 + 0.05 * i);
        s["gambe"][0]["url"] = "https://snai.example/e";
        s["gambe"][0]["scarto_dal_consenso"] = 0.3;
        s["gambe"][1]["alternative"] = json::parse(R"([{"bookmaker": "goldbet", "quota": 2.1},
            {"bookmaker": "lottomatica", "quota": 2.05}])");
        s["commence_time"] = "2030-01-0" + std::to_string(i + 1) + "T20:45:00+01:00";
        test::dal_feed(*finestra, s, "1-" + QString::number(i), false);
    }
    test::dal_feed(*finestra, surebet("s1", 2.0), "2-0", false);
    test::dal_feed(*finestra, json{{"id", "s2"}, {"tipo", "a_rischio"}, {"gambe_tolte", {"sisal"}}},
                   "2-1", false);
    finestra->show();
    QApplication::processEvents();
    const QString cartella = qEnvironmentVariable("QUILLMERE_CARTELLA_SCREENSHOT");
    for (const char* tema : {"notte", "giorno"}) {
        finestra->_applica_tema(tema, false);
        test::dal_feed(*finestra, surebet("s3", 2.3), "3-0", false);
        QApplication::processEvents();
        const QImage img = finestra->grab().toImage();
        const QPoint header = finestra->header()->mapTo(finestra.get(), QPoint(300, 5));
        EXPECT_EQ(img.pixelColor(header), QColor(0x0B, 0x1F, 0x33)) << tema;
        const QPoint card =
            finestra->findChild<QWidget*>("labListaWrap")->mapTo(finestra.get(), QPoint(200, 6));
        EXPECT_EQ(img.pixelColor(card) == QColor(0xFF, 0xFF, 0xFF), std::string(tema) == "giorno")
            << tema;
        if (!cartella.isEmpty()) {
            img.save(cartella + QStringLiteral("/finestra_%1.png").arg(tema));
        }
    }
}

TEST_F(Finestra, QuotaManualeDalPannelloDiDettaglio) {
    test::dal_feed(*finestra, surebet("m", 2.1), "1-0", false);
    std::vector<board::DomandaQuotaManuale> domande;
    std::optional<double> risposta = 2.3;
    finestra->domande().quota_manuale = [&](const board::DomandaQuotaManuale& d) {
        domande.push_back(d);
        return risposta;
    };
    finestra->_lab_modifica_quota_manuale(0); // nothing selected: no box
    EXPECT_TRUE(domande.empty());
    const test::Linea r = test::linea(*finestra->tabellone(), "m");
    finestra->tabellone()->albero()->setCurrentIndex(finestra->tabellone()->indice_vista("m"));
    ASSERT_EQ(finestra->tabellone()->chiave_selezionata().value_or(""), "m");
    finestra->_lab_modifica_quota_manuale(5); // no such leg
    EXPECT_TRUE(domande.empty());
    finestra->_lab_modifica_quota_manuale(0);
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].titolo, "Quota vista sul sito");
    EXPECT_EQ(r.child(0).text(board::COL_EVENTO_QUOTA), "@2.3");
    risposta = std::nullopt; // cancelled: nothing changes
    finestra->_lab_modifica_quota_manuale(0);
    EXPECT_EQ(r.child(0).text(board::COL_EVENTO_QUOTA), "@2.3");
    EXPECT_DOUBLE_EQ(domande.back().iniziale, 2.3);
    risposta = 2.1; // the stream price removes the override
    finestra->_lab_modifica_quota_manuale(0);
    EXPECT_EQ(r.child(0).text(board::COL_EVENTO_QUOTA), "@2.1");
    risposta = 2.5;
    finestra->_lab_modifica_quota_manuale(1);
    finestra->_lab_ripristina_quote_manuali();
    EXPECT_TRUE(finestra->tabellone()->record("m")->quote_manuali.empty());
}

TEST(FinestraSalvataggio, ConfigurazioneNonScrivibileSegnalataSenzaFermareLaFinestra) {
    QTemporaryDir dir;
    qputenv("LOCALAPPDATA", dir.path().toUtf8());
    // A folder where the configuration file should be: every save fails.
    ASSERT_TRUE(QDir(dir.path()).mkpath("Quillmere/vornic_config_lab.json/x"));
    std::vector<QString> errori;
    app::imposta_mostra_errore(
        [&](const QString&, const QString& testo) { errori.push_back(testo); });
    FinestraPrincipale finestra(std::nullopt, nullptr);
    const auto dopo_avvio = errori.size();
    EXPECT_GE(dopo_avvio, 1u); // the pre-loaded filter lists could not be written
    finestra.header()->spin_puntata->setValue(250);
    EXPECT_EQ(errori.size(), dopo_avvio + 1);
    EXPECT_EQ(finestra.config()["budget"], 250.0);
    app::imposta_mostra_errore({});
}

TEST_F(Finestra, BudgetDigitatoValeDopoUnaPausa) {
    test::dal_feed(*finestra, surebet("a", 2.1), "1-0", false);
    const test::Linea a = test::linea(*finestra->tabellone(), "a");
    QDoubleSpinBox* spin = finestra->header()->spin_puntata;
    finestra->show();
    spin->setFocus();
    QSignalSpy cambi(spin, &QDoubleSpinBox::valueChanged);
    spin->selectAll();
    QTest::keyClicks(spin, "250");
    // Every keystroke passes: no budget of 2 or 25 on the way.
    EXPECT_EQ(cambi.count(), 0);
    EXPECT_EQ(a.text(board::COL_PUNTATA), "100€");
    QTest::qWait(app::PAUSA_BUDGET_MS + 200);
    ASSERT_EQ(cambi.count(), 1);
    EXPECT_DOUBLE_EQ(cambi.at(0).at(0).toDouble(), 250.0);
    EXPECT_EQ(a.text(board::COL_PUNTATA), "250€");

    // Enter applies at once; so do the arrow keys.
    spin->selectAll();
    QTest::keyClicks(spin, "300");
    QTest::keyClick(spin, Qt::Key_Return);
    EXPECT_EQ(cambi.count(), 2);
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(cambi.count(), 3);
    EXPECT_DOUBLE_EQ(cambi.last().at(0).toDouble(), 301.0);
}

TEST_F(Finestra, OgniCasellaNumericaLeggeLaVirgola) {
    const auto caselle = finestra->findChildren<QDoubleSpinBox*>();
    ASSERT_FALSE(caselle.empty());
    for (QDoubleSpinBox* c : caselle) {
        EXPECT_TRUE(qobject_cast<base::CasellaDecimale*>(c)) << c->objectName().toStdString();
    }
}

// The statistics and the statement open from the register, which stays lit in the header; a
// movement of a session opens that session in the register.
TEST_F(Finestra, StatisticheEMovimentiDalRegistro) {
    namespace pf = quillmere::portfolio;
    std::string id;
    finestra->archivio().aggiornamento_bloccato([&](pf::Documento& d) {
        const pf::Documento sb = {
            {"id", "sb"},
            {"match", "Alfa - Beta"},
            {"gambe", {{{"esito", "1"}, {"bookmaker", "snai"}, {"quota", 2.0}}}}};
        id = pf::segna_giocata(d, {.surebet = sb,
                                   .esito = "1",
                                   .bookmaker = "snai",
                                   .quota_giocata = 2.0,
                                   .stake = 10})["id"];
        pf::liquida_sessione(d, id, {"1"});
    });
    finestra->_on_lab_nav("registro");
    for (const char* pagina : {"Statistiche", "Movimenti"}) {
        QPushButton* bottone = nullptr;
        for (auto* b : finestra->pannello_registro()->findChildren<QPushButton*>()) {
            bottone = b->text() == QLatin1String(pagina) ? b : bottone;
        }
        ASSERT_NE(bottone, nullptr) << pagina;
        bottone->click();
        EXPECT_EQ(finestra->nav_corrente(), QString(QLatin1String(pagina)).toLower());
        EXPECT_TRUE(finestra->header()->pulsante_nav("registro")->property("active").toBool());
        finestra->_on_lab_nav("registro");
    }
    // A settled session is hidden under "Aperte": opening it from the statement shows it anyway.
    finestra->pannello_registro()->imposta_filtro(QStringLiteral("aperte"));
    EXPECT_TRUE(finestra->pannello_registro()->id_righe().empty());
    finestra->_mostra_config("movimenti");
    pf::PannelloMovimenti* movimenti = finestra->pannello_movimenti();
    ASSERT_EQ(movimenti->modello()->rowCount(), 2); // the stake and the win
    movimenti->apri_riga(1);
    EXPECT_EQ(finestra->nav_corrente(), "registro");
    const auto righe = finestra->pannello_registro()->tabella()->selectionModel()->selectedRows();
    ASSERT_EQ(righe.size(), 1);
    EXPECT_EQ(righe[0].data(Qt::UserRole).toString().toStdString(), id);
}

// The most common small screens: every control of the window within 1280 x 720.
TEST_F(Finestra, Entra1280x720ConOgniComandoRaggiungibile) {
    finestra->resize(1280, 720);
    finestra->show();
    QApplication::processEvents();
    EXPECT_LE(finestra->minimumSizeHint().width(), 1280);
    EXPECT_LE(finestra->minimumSizeHint().height(), 720);
    EXPECT_EQ(finestra->size(), QSize(1280, 720));
    for (const QWidget* w : finestra->header()->findChildren<QWidget*>()) {
        if (!w->isVisible()) {
            continue;
        }
        const QRect r(w->mapTo(finestra.get(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(finestra->rect().contains(r))
            << w->objectName().toStdString() << " " << r.x() << "+" << r.width();
        EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->objectName().toStdString();
    }
}

TEST_F(Finestra, PiuGrandeDelloSchermoSiApreMassimizzata) {
    const QSize schermo = finestra->screen()->availableSize();
    ASSERT_LT(schermo.width(), 1400); // the offscreen screen
    app::mostra_entro_lo_schermo(*finestra);
    QApplication::processEvents();
    EXPECT_TRUE(finestra->isMaximized());
    QWidget piccola;
    piccola.resize(schermo / 2);
    app::mostra_entro_lo_schermo(piccola);
    EXPECT_FALSE(piccola.isMaximized());
    EXPECT_EQ(piccola.size(), schermo / 2);
}

// A page shown beside the board gets the room it needs and gives it back; the keys reach
// every page and the budget.
TEST_F(Finestra, LePagineHannoSpazioEITastiLeRaggiungono) {
    finestra->resize(1400, 900);
    finestra->show();
    QApplication::setActiveWindow(finestra.get());
    QApplication::processEvents();
    QSplitter* s = finestra->splitter();
    const QList<int> tabellone = s->sizes();
    QTest::keyClick(finestra.get(), Qt::Key_3, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(finestra->header()->pulsante_nav("registro")->property("active").toBool());
    EXPECT_GE(s->sizes().value(1), s->width() * 65 / 100);
    QTest::keyClick(finestra.get(), Qt::Key_2, Qt::ControlModifier);
    EXPECT_TRUE(finestra->header()->pulsante_nav("conti")->property("active").toBool());
    QTest::keyClick(finestra.get(), Qt::Key_1, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(finestra->header()->pulsante_nav("surebet")->property("active").toBool());
    EXPECT_EQ(s->sizes(), tabellone);
    QTest::keyClick(finestra.get(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), finestra->header()->spin_puntata);
}
