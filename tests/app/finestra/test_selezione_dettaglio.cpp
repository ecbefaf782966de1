#include "app/finestra/finestra_principale.h"
#include "base/ui/etichetta_troncata.h"
#include "board/dettaglio/ui/pannello_dettaglio.h"
#include "board/filtri/ui/pannello_filtri_lab.h"
#include "board/filtri/ui/pannello_filtro_checklist.h"
#include "board/ui/colonne.h"
#include "board/ui/tabellone_surebet.h"
#include "support/ui/dal_feed.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeView>

using namespace quillmere;
using app::FinestraPrincipale;
using quillmere::json;

namespace {

// Two tennis outcomes at 2.1 each: 1/2.1 + 1/2.1 is about 0.95, below 1, as a surebet requires.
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
        test::dal_feed(*finestra, surebet("a"), "1-0", false);
        test::dal_feed(*finestra, surebet("b"), "2-0", false);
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

namespace {

// Three legs; the first has two alternatives at its own price, so an at-risk message that drops
// its bookmaker promotes one of them.
json con_alternative(const std::string& id, const std::string& match, double quota = 2.9) {
    json s = json::parse(R"({"sport": "Calcio - Serie A", "mercato": "1X2",
        "gambe": [{"esito": "1", "bookmaker": "snai",
                   "alternative": [{"bookmaker": "goldbet"}, {"bookmaker": "betflag"}]},
                  {"esito": "X", "bookmaker": "sisal", "quota": 3.6},
                  {"esito": "2", "bookmaker": "lottomatica", "quota": 3.9}]})");
    s["id"] = id;
    s["match"] = match;
    s["gambe"][0]["quota"] = quota;
    s["gambe"][0]["alternative"][0]["quota"] = quota;
    s["gambe"][0]["alternative"][1]["quota"] = quota - 0.1;
    return s;
}

struct CasoSelezione {
    const char* nome;
    // The line the user selects: its outcome and bookmaker, or empty for the surebet row.
    std::string esito;
    std::string bookmaker;
    std::function<void(FinestraPrincipale&)> evento;
    // The line selected afterwards (outcome, bookmaker, alternative or not); empty bookmaker:
    // the surebet row; `vuota`: nothing selected and the panel empty.
    std::string esito_dopo;
    std::string bookmaker_dopo;
    bool alternativa_dopo = false;
    bool vuota = false;
};

} // namespace

TEST(SelezionePerIdentita, LaStessaSurebetELaStessaGambaRestanoSelezionate) {
    const auto messaggio = [](const json& m) {
        return [m](FinestraPrincipale& f) {
            test::dal_feed(f, m, "9-0", false);
        };
    };
    const std::vector<CasoSelezione> casi = {
        {"promozione di un'alternativa", "1", "snai",
         messaggio(json{{"id", "a"}, {"tipo", "a_rischio"}, {"gambe_tolte", {"snai"}}}), "1",
         "snai", true},
        {"la gamba promossa seguita sulla riga nuova", "1", "goldbet",
         messaggio(json{{"id", "a"}, {"tipo", "a_rischio"}, {"gambe_tolte", {"snai"}}}), "1",
         "goldbet", false},
        {"a rischio", "X", "sisal",
         messaggio(json{{"id", "a"}, {"tipo", "a_rischio"}, {"gambe_tolte", {"sisal"}}}), "X",
         "sisal", false},
        {"aggiornamento che toglie un'alternativa", "1", "betflag",
         [](FinestraPrincipale& f) {
             json m = con_alternative("a", "Alfa vs Beta");
             m["gambe"][0]["alternative"].erase(1);
             test::dal_feed(f, m, "9-1", false);
         },
         "1", "", false},
        {"ordinamento per profitto, due volte", "2", "lottomatica",
         [](FinestraPrincipale& f) {
             f.tabellone()->_ordina_per_colonna(board::COL_PROFITTO);
             f.tabellone()->_ordina_per_colonna(board::COL_PROFITTO);
         },
         "2", "lottomatica", false},
        {"righe che arrivano sopra", "X", "sisal",
         [](FinestraPrincipale& f) {
             for (int i = 0; i < 6; ++i) {
                 f.tabellone()->accoda_messaggio(
                     con_alternative("n" + std::to_string(i), "Nuova " + std::to_string(i)),
                     QString("8-%1").arg(i), false);
             }
             while (f.tabellone()->messaggi_in_coda() > 0) {
                 QCoreApplication::processEvents();
             }
         },
         "X", "sisal", false},
        {"un filtro che nasconde un'altra riga", "", "",
         [](FinestraPrincipale& f) { f.tabellone()->nascondi_a_mano("b"); }, "", "", false},
        {"rimozione della riga selezionata", "X", "sisal",
         messaggio(json{{"id", "a"}, {"tipo", "rimozione"}}), "", "", false, true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir dir;
        qputenv("LOCALAPPDATA", dir.path().toUtf8());
        FinestraPrincipale f(std::nullopt, nullptr);
        f.resize(1200, 500);
        f.show();
        board::TabelloneSurebet& t = *f.tabellone();
        // Older rows below, so that the view can scroll to keep the row in its place.
        for (int i = 0; i < 20; ++i) {
            test::dal_feed(f, con_alternative("v" + std::to_string(i), "Vecchia"),
                           QString("0-%1").arg(i), false);
        }
        test::dal_feed(f, con_alternative("b", "Gamma vs Delta", 2.8), "1-0", false);
        test::dal_feed(f, con_alternative("a", "Alfa vs Beta"), "1-1", false);
        QModelIndex scelta = t.indice_vista("a");
        if (!c.bookmaker.empty()) {
            scelta = t.indice_vista(
                board::IdentitaSottoriga{"a", c.esito, c.bookmaker, c.bookmaker == "goldbet"});
        }
        ASSERT_TRUE(scelta.isValid());
        t.albero()->setCurrentIndex(scelta);
        QCoreApplication::processEvents();
        const int y_prima = t.albero()->visualRect(t.indice_vista("a")).top();
        auto* dettaglio = f.findChild<board::PannelloDettaglio*>();
        ASSERT_EQ(dettaglio->lbl_titolo()->text(), "Alfa vs Beta");

        c.evento(f);
        QCoreApplication::processEvents();

        const QModelIndex ora = t.albero()->currentIndex();
        if (c.vuota) {
            EXPECT_FALSE(t.chiave_selezionata().has_value());
            EXPECT_TRUE(t.albero()->selectionModel()->selectedIndexes().isEmpty());
            EXPECT_TRUE(dettaglio->corpo()->isHidden());
            continue;
        }
        EXPECT_EQ(t.chiave_selezionata().value_or(""), "a");
        EXPECT_EQ(t.chiave_di(ora), "a");
        EXPECT_TRUE(t.albero()->selectionModel()->isSelected(ora.siblingAtColumn(0)));
        const auto linea = t.identita_di(ora);
        if (c.bookmaker_dopo.empty()) {
            EXPECT_FALSE(linea.has_value() && !c.esito_dopo.empty() && linea->esito != "1");
        } else {
            ASSERT_TRUE(linea.has_value());
            EXPECT_EQ(linea->esito, c.esito_dopo);
            EXPECT_EQ(linea->bookmaker, c.bookmaker_dopo);
            EXPECT_EQ(linea->alternativa, c.alternativa_dopo);
        }
        EXPECT_FALSE(dettaglio->corpo()->isHidden());
        EXPECT_EQ(dettaglio->lbl_titolo()->text(), "Alfa vs Beta");
        // The selected surebet keeps its place on screen.
        EXPECT_EQ(t.albero()->visualRect(t.indice_vista("a")).top(), y_prima);
    }
}

TEST(SelezionePerIdentita, SoloUnaSceltaDellUtenteRiportaAlTabellone) {
    QTemporaryDir dir;
    qputenv("LOCALAPPDATA", dir.path().toUtf8());
    FinestraPrincipale f(std::nullopt, nullptr);
    f.show();
    board::TabelloneSurebet& t = *f.tabellone();
    test::dal_feed(f, con_alternative("a", "Alfa vs Beta"), "1-0", false);
    t.albero()->setCurrentIndex(t.indice_vista(board::IdentitaSottoriga{"a", "1", "snai", false}));
    for (const char* pagina : {"conti", "registro"}) {
        SCOPED_TRACE(pagina);
        f._on_lab_nav(QString::fromLatin1(pagina));
        // Updates, a promotion that moves the selected line, rows arriving, a refresh of all.
        test::dal_feed(f, con_alternative("a", "Alfa vs Beta", 2.95), "2-0", false);
        test::dal_feed(f, json{{"id", "a"}, {"tipo", "a_rischio"}, {"gambe_tolte", {"snai"}}},
                       "2-1", false);
        test::dal_feed(f, con_alternative("c", "Nuova"), "2-2", false);
        t._ricalcola_e_rifiltra_tutto();
        QCoreApplication::processEvents();
        EXPECT_EQ(f.nav_corrente(), QString::fromLatin1(pagina));
        test::dal_feed(f, json{{"id", "a"}, {"tipo", "rientro"}}, "2-3", false);
    }
    // The user's own click does switch back.
    t.albero()->setCurrentIndex(t.indice_vista("c"));
    EXPECT_EQ(f.nav_corrente(), "surebet");
}
