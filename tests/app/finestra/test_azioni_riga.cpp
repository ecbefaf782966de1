#include "app/finestra/azioni_riga.h"
#include "app/finestra/finestra_principale.h"
#include "board/dettaglio/ui/pannello_dettaglio.h"
#include "board/ui/tabellone_surebet.h"
#include "copertura/ui/ponte_segna_giocata.h"
#include "support/ui/dal_feed.h"

#include <gtest/gtest.h>
#include <set>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTreeView>

using namespace quillmere;
using app::AzioniRiga;
using app::FinestraPrincipale;
using quillmere::json;

namespace {

json surebet() {
    return json::parse(R"({"id": "s1", "sport": "Calcio - Serie A", "match": "Roma vs Lazio",
        "mercato": "1X2", "gambe": [
          {"esito": "1", "bookmaker": "snai", "quota": 2.1, "url": "https://snai.example/e1",
           "alternative": [{"bookmaker": "goldbet", "quota": 2.05, "url": "https://gb.example/#/e"}]},
          {"esito": "2", "bookmaker": "sisal", "quota": 2.15}]})");
}

std::vector<QString> voci(QMenu* menu) {
    std::vector<QString> testi;
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator()) {
            testi.push_back(a->text());
        }
    }
    return testi;
}

QAction* voce(QMenu* menu, const QString& testo) {
    for (QAction* a : menu->actions()) {
        if (a->text() == testo) {
            return a;
        }
    }
    return nullptr;
}

class AzioniRigaTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("LOCALAPPDATA", dir.path().toUtf8());
        finestra = std::make_unique<FinestraPrincipale>(std::nullopt, nullptr);
        test::dal_feed(*finestra, surebet(), "1-0", false);
        azioni =
            std::make_unique<AzioniRiga>(AzioniRiga::Dipendenze{finestra->tabellone(),
                                                                &finestra->ponte_segna(),
                                                                &config,
                                                                [this](const std::string& url) {
                                                                    aperti.push_back(url);
                                                                    return true;
                                                                },
                                                                {}});
    }
    // The surebet row in the tree, and a line under it.
    QModelIndex riga() const { return finestra->tabellone()->indice_vista("s1"); }
    static QModelIndex sotto(const QModelIndex& i, int n) { return i.model()->index(n, 0, i); }
    bool nascosta() const { return !riga().isValid(); }
    QTemporaryDir dir;
    json config = json::object();
    std::unique_ptr<FinestraPrincipale> finestra;
    std::unique_ptr<AzioniRiga> azioni;
    std::vector<std::string> aperti;
};

} // namespace

TEST_F(AzioniRigaTest, DoppioClickApreLaPaginaDellaGambaConLaQuota) {
    azioni->_doppio_click_riga(riga()); // the surebet row has no page
    EXPECT_TRUE(aperti.empty());
    azioni->_doppio_click_riga(sotto(riga(), 1)); // a leg without a page
    EXPECT_TRUE(aperti.empty());

    azioni->_doppio_click_riga(sotto(riga(), 0));
    azioni->_doppio_click_riga(sotto(sotto(riga(), 0), 0));
    ASSERT_EQ(aperti.size(), 2u);
    EXPECT_EQ(aperti[0], "https://snai.example/e1#sb-evidenzia=2.1");
    EXPECT_EQ(aperti[1], "https://gb.example/?sb-evidenzia=2.05#/e");
    EXPECT_TRUE(finestra->ponte_segna().ha_pending_segna());
}

TEST_F(AzioniRigaTest, SenzaLaDomandaAlRitornoNienteInSospeso) {
    config["portafoglio_chiedi_dopo_click"] = false;
    azioni->_doppio_click_riga(sotto(riga(), 0));
    EXPECT_EQ(aperti.size(), 1u);
    EXPECT_FALSE(finestra->ponte_segna().ha_pending_segna());
}

TEST_F(AzioniRigaTest, GambaToltaApreLaPaginaSenzaEvidenziazione) {
    json con_pagina = surebet();
    con_pagina["gambe"][1]["url"] = "https://sisal.example/e2";
    test::dal_feed(*finestra, con_pagina, "2-0", false);
    finestra->tabellone()->_imposta_rischio_rimozione("s1", true, json::array({"sisal"}));
    azioni->_doppio_click_riga(sotto(riga(), 1));
    ASSERT_EQ(aperti.size(), 1u);
    EXPECT_EQ(aperti[0], "https://sisal.example/e2");
}

TEST_F(AzioniRigaTest, MenuDellaRigaEDellAlternativa) {
    const auto menu_riga = azioni->menu_per_item(riga());
    ASSERT_TRUE(menu_riga);
    EXPECT_EQ(voci(menu_riga.get()),
              (std::vector<QString>{QStringLiteral("Apri tutte le gambe nel browser"),
                                    QStringLiteral("Nascondi questa surebet")}));
    const auto menu_alt = azioni->menu_per_item(sotto(sotto(riga(), 0), 0));
    ASSERT_TRUE(menu_alt);
    EXPECT_EQ(voci(menu_alt.get()).size(), 4u);
    EXPECT_NE(voce(menu_alt.get(), QStringLiteral("Segna giocata / non fatta...")), nullptr);
    EXPECT_NE(voce(menu_alt.get(), QStringLiteral("Ho piazzato questa gamba (copri ora)...")),
              nullptr);
    EXPECT_FALSE(azioni->menu_per_item(QModelIndex()));

    voce(menu_riga.get(), QStringLiteral("Apri tutte le gambe nel browser"))->trigger();
    EXPECT_EQ(aperti, (std::vector<std::string>{"https://snai.example/e1#sb-evidenzia=2.1"}));
}

TEST_F(AzioniRigaTest, IlMenuDellaRigaDaTastieraSullaRigaCorrente) {
    QTreeView* albero = finestra->tabellone()->albero();
    finestra->show();
    albero->setCurrentIndex(riga());
    QApplication::processEvents();
    EXPECT_EQ(albero->indexAt(azioni->posizione_menu_da_tastiera()).row(), riga().row());
    std::set<QString> tasti;
    for (const QShortcut* s : albero->findChildren<QShortcut*>()) {
        tasti.insert(s->key().toString());
    }
    EXPECT_TRUE(tasti.count(QKeySequence(Qt::SHIFT | Qt::Key_F10).toString()));
    EXPECT_TRUE(tasti.count(QKeySequence(Qt::Key_Menu).toString()));
}

TEST_F(AzioniRigaTest, NascostaAManoRestaNascostaFinoAMostraNascoste) {
    const auto menu = azioni->menu_per_item(sotto(riga(), 1));
    voce(menu.get(), QStringLiteral("Nascondi questa surebet"))->trigger();
    EXPECT_TRUE(nascosta());
    EXPECT_EQ(finestra->tabellone()->conteggio_visibili(), 0);

    json aggiornata = surebet();
    aggiornata["gambe"][1]["quota"] = 2.2;
    test::dal_feed(*finestra, aggiornata, "2-0", false);
    EXPECT_TRUE(nascosta());

    finestra->tabellone()->_mostra_nascoste();
    EXPECT_FALSE(nascosta());
    EXPECT_EQ(finestra->tabellone()->conteggio_visibili(), 1);
}

TEST_F(AzioniRigaTest, ApriBookDalDettaglioUsaLaGambaDellaRigaSelezionata) {
    azioni->_lab_apri_book_da_dettaglio(0); // nothing selected
    EXPECT_TRUE(aperti.empty());
    finestra->tabellone()->albero()->setCurrentIndex(riga());
    azioni->_lab_apri_book_da_dettaglio(0);
    azioni->_lab_apri_book_da_dettaglio(1); // no page: nothing
    azioni->_lab_apri_book_da_dettaglio(7);
    EXPECT_EQ(aperti, (std::vector<std::string>{"https://snai.example/e1#sb-evidenzia=2.1"}));
}
