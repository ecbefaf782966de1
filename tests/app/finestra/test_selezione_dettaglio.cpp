#include "app/finestra/finestra_principale.h"
#include "board/dettaglio/ui/pannello_dettaglio.h"
#include "board/filtri/ui/pannello_filtri_lab.h"
#include "board/filtri/ui/pannello_filtro_checklist.h"
#include "board/ui/tabellone_surebet.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeView>

using namespace quillmere;
using app::FinestraPrincipale;
using quillmere::json;

namespace {

json surebet(const std::string& id) {
    json s =
        json::parse(R"({"sport": "Tennis - ATP", "match": "Sinner vs Alcaraz", "mercato": "T/T",
        "gambe": [{"esito": "1", "bookmaker": "snai", "quota": 2.1},
                  {"esito": "2", "bookmaker": "sisal", "quota": 2.1}]})");
    s["id"] = id;
    return s;
}

class SelezioneDettaglio : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("LOCALAPPDATA", dir.path().toUtf8());
        finestra = std::make_unique<FinestraPrincipale>(std::nullopt, nullptr);
        finestra->_on_nuova_surebet(surebet("a"), "1-0", false);
        finestra->_on_nuova_surebet(surebet("b"), "2-0", false);
    }
    // The surebet row of a key in the tree, and a line under it.
    QModelIndex item(const std::string& chiave) {
        return finestra->tabellone()->indice_vista(chiave);
    }
    static QModelIndex sotto(const QModelIndex& i, int n) { return i.model()->index(n, 0, i); }
    bool scelta(const QModelIndex& i) {
        return finestra->tabellone()->albero()->selectionModel()->isSelected(i);
    }
    board::PannelloDettaglio* dettaglio() {
        return finestra->findChild<board::PannelloDettaglio*>();
    }
    QTemporaryDir dir;
    std::unique_ptr<FinestraPrincipale> finestra;
};

} // namespace

TEST_F(SelezioneDettaglio, UnaSottoRigaMostraLaSuaSurebetEUnFiltroLaSvuota) {
    finestra->tabellone()->albero()->setCurrentIndex(sotto(item("a"), 1));
    EXPECT_EQ(finestra->tabellone()->chiave_selezionata().value_or(""), "a");
    EXPECT_FALSE(dettaglio()->corpo()->isHidden());
    EXPECT_FALSE(dettaglio()->lbl_avviso_regolamento()->isHidden()); // tennis: retirement rules

    finestra->tabellone()->nascondi_a_mano("a");
    EXPECT_FALSE(finestra->tabellone()->chiave_selezionata().has_value());
    EXPECT_TRUE(dettaglio()->corpo()->isHidden());
}

TEST_F(SelezioneDettaglio, AnnullaConFiltriNonSalvatiLasciaPannelloESelezione) {
    auto risposta = FinestraPrincipale::RispostaModifiche::annulla;
    int domande = 0;
    finestra->domande().modifiche_non_salvate = [&](const QString&) {
        ++domande;
        return risposta;
    };
    finestra->tabellone()->albero()->setCurrentIndex(item("a"));
    finestra->_on_lab_nav(QStringLiteral("filtri"));
    finestra->pannello_filtri()->checklist_sport()->findChild<QCheckBox*>()->setChecked(false);
    ASSERT_TRUE(finestra->pannello_filtri()->is_dirty());

    finestra->tabellone()->albero()->setCurrentIndex(item("b"));
    EXPECT_EQ(domande, 1);
    EXPECT_EQ(finestra->nav_corrente(), "filtri");
    EXPECT_EQ(finestra->tabellone()->chiave_selezionata().value_or(""), "a");
    EXPECT_TRUE(scelta(item("a")));
    EXPECT_FALSE(scelta(item("b")));

    risposta = FinestraPrincipale::RispostaModifiche::scarta;
    finestra->tabellone()->albero()->setCurrentIndex(item("b"));
    EXPECT_EQ(finestra->nav_corrente(), "surebet");
    EXPECT_EQ(finestra->tabellone()->chiave_selezionata().value_or(""), "b");
    EXPECT_FALSE(finestra->pannello_filtri()->is_dirty());
}
