#include "app/finestra/finestra_principale.h"
#include "app/ui/header_bar.h"
#include "base/numeri.h"
#include "board/dettaglio/ui/pannello_dettaglio.h"
#include "board/ui/colonne.h"
#include "board/ui/tabellone_surebet.h"
#include "copertura/ui/ponte_segna_giocata.h"
#include "portfolio/archivio.h"
#include "portfolio/sessioni.h"
#include "support/ui/dal_feed.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace quillmere;
using quillmere::json;

namespace {

// Leg "1" has an alternative at the same quota, which becomes a child of its row. Leg "2" has a
// second, lower quota at eurobet, the one left for a cover once sisal is excluded.
json surebet() {
    return json::parse(R"({"id": "sb1", "sport": "Calcio - Serie A", "match": "Roma vs Lazio",
        "mercato": "12", "commence_time": "2030-01-01T20:00:00Z",
        "gambe": [{"esito": "1", "bookmaker": "snai", "quota": 2.1, "url": "https://snai.example/e",
                   "alternative": [{"bookmaker": "goldbet", "quota": 2.1,
                                    "url": "https://goldbet.example/e"}]},
                  {"esito": "2", "bookmaker": "sisal", "quota": 2.1,
                   "quote_disponibili": [{"bookmaker": "sisal", "quota": 2.1},
                                         {"bookmaker": "eurobet", "quota": 2.0}]}]})");
}

// What a mark-played dialog was opened with.
struct Aperto {
    std::string esito;
    std::string bookmaker;
    double quota = 0.0;
    double stake = 0.0;
};

class PonteSegna : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("LOCALAPPDATA", dir.path().toUtf8());
        finestra = std::make_unique<app::FinestraPrincipale>(std::nullopt, nullptr);
        auto& d = ponte().dipendenze();
        d.ritardo_proposta_ms = 0;
        // Every question of the dialog is answered Yes; the dialog is saved, not run.
        d.risposte_segna.conferma = [](QWidget*, const QString&, const QString&) {
            return true;
        };
        d.esegui_segna = [this](portfolio::FinestraSegnaGiocata& dialogo) {
            aperti.push_back({dialogo.esito(), dialogo.bookmaker(), dialogo.spin_quota()->value(),
                              dialogo.spin_stake()->value()});
            dialogo.salva();
            return dialogo.result() == QDialog::Accepted;
        };
        test::dal_feed(*finestra, surebet(), "1-1", false);
        ASSERT_NE(tabellone()->record("sb1"), nullptr);
    }

    board::PonteSegnaGiocata& ponte() { return finestra->ponte_segna(); }
    board::TabelloneSurebet* tabellone() { return finestra->tabellone(); }
    // A leg line of the surebet in the tree.
    QModelIndex gamba(int i) {
        const QModelIndex riga = tabellone()->indice_vista("sb1");
        return riga.model()->index(i, 0, riga);
    }
    double stake_gamba(int i) {
        return board::gambe_risultato(*tabellone()->record("sb1"))[i]["stake"].get<double>();
    }
    void seleziona() {
        tabellone()->albero()->setCurrentIndex(tabellone()->indice_vista("sb1"));
        ASSERT_EQ(tabellone()->chiave_selezionata(), std::optional<std::string>("sb1"));
    }
    // Lets the proposal's single-shot timer run.
    static void elabora_eventi() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }

    QTemporaryDir dir;
    std::unique_ptr<app::FinestraPrincipale> finestra;
    std::vector<Aperto> aperti;
};

} // namespace

TEST_F(PonteSegna, SegnaDalDettaglioRegistraEAggiornaChipEBarraDiStato) {
    EXPECT_FALSE(ponte()._lab_item_gamba(0)); // no selection
    seleziona();
    EXPECT_FALSE(ponte()._lab_item_gamba(2));
    ASSERT_TRUE(ponte()._lab_item_gamba(1));
    EXPECT_EQ(tabellone()->indice_vista(*ponte()._lab_item_gamba(1)), gamba(1));

    // The panel's "Segna" button of leg 1.
    Q_EMIT finestra->findChild<board::PannelloDettaglio*>()->segna_giocata(1);
    ASSERT_EQ(aperti.size(), 1u);
    EXPECT_EQ(aperti[0].esito, "2");
    EXPECT_EQ(aperti[0].bookmaker, "sisal");
    EXPECT_DOUBLE_EQ(aperti[0].quota, 2.1);
    EXPECT_DOUBLE_EQ(aperti[0].stake, stake_gamba(1));

    const portfolio::Documento d = finestra->archivio().carica();
    EXPECT_DOUBLE_EQ(d["conti"]["sisal"]["disponibile"].get<double>(), -stake_gamba(1));
    const std::string stake = testo_fisso(stake_gamba(1), 2);
    EXPECT_EQ(finestra->statusBar()->currentMessage().toStdString(),
              "Portafoglio: giocata segnata su Sisal. Disponibile -" + stake + " € (impegnato " +
                  stake + " €).");
    EXPECT_NE(finestra->header()->lbl_conti->text(), QStringLiteral(" Disponibile: 0,00 € "));

    // A row without a stake result, or the surebet row itself: nothing opens.
    EXPECT_FALSE(ponte().apri_segna_giocata_da_indice(tabellone()->indice_vista("sb1")));
    const QModelIndex prima_gamba = gamba(0);
    const_cast<board::RigaTabellone*>(tabellone()->record("sb1"))->risultato.reset();
    EXPECT_FALSE(ponte().apri_segna_giocata_da_indice(prima_gamba));
    EXPECT_EQ(aperti.size(), 1u);
}

TEST_F(PonteSegna, PropostaAlRitornoPerUnAlternativa) {
    const QModelIndex alternativa = gamba(0).model()->index(0, 0, gamba(0));
    ASSERT_TRUE(alternativa.isValid());
    ponte().imposta_pending_segna(tabellone()->identita_di(alternativa));
    // A refresh rebuilds nothing the proposal relies on.
    tabellone()->_ricalcola_e_rifiltra_tutto();
    ponte()._prova_segna_pending_al_ritorno();
    EXPECT_FALSE(ponte().ha_pending_segna());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !aperti.empty(); }));
    EXPECT_EQ(aperti[0].esito, "1");
    EXPECT_EQ(aperti[0].bookmaker, "goldbet");
    EXPECT_DOUBLE_EQ(aperti[0].quota, 2.1);
    EXPECT_DOUBLE_EQ(aperti[0].stake, stake_gamba(0));
    EXPECT_EQ(finestra->archivio().carica()["sessioni"][0]["gambe"][0]["bookmaker"], "goldbet");

    // Nothing pending any more: a second activation proposes nothing.
    ponte()._prova_segna_pending_al_ritorno();
    elabora_eventi();
    EXPECT_EQ(aperti.size(), 1u);
}

TEST_F(PonteSegna, NessunaPropostaConLInterruttoreSpentoOSenzaLaRiga) {
    // Switched off after the page was opened: cleared, nothing opens.
    ponte().imposta_pending_segna(tabellone()->identita_di(gamba(1)));
    finestra->config()["portafoglio_chiedi_dopo_click"] = false;
    ponte()._prova_segna_pending_al_ritorno();
    EXPECT_FALSE(ponte().ha_pending_segna());
    // Switched off before: nothing is even remembered.
    ponte().imposta_pending_segna(tabellone()->identita_di(gamba(1)));
    EXPECT_FALSE(ponte().ha_pending_segna());
    elabora_eventi();
    EXPECT_TRUE(aperti.empty());

    // The row went away between the page opening and the return.
    finestra->config()["portafoglio_chiedi_dopo_click"] = true;
    ponte().imposta_pending_segna(tabellone()->identita_di(gamba(1)));
    ASSERT_TRUE(ponte().ha_pending_segna());
    tabellone()->_rimuovi_riga("sb1");
    ponte()._prova_segna_pending_al_ritorno();
    elabora_eventi();
    EXPECT_TRUE(aperti.empty());
    EXPECT_TRUE(finestra->archivio().carica()["sessioni"].empty());
}

TEST_F(PonteSegna, CoperturaDiEmergenzaNeiDueModi) {
    std::vector<QString> messaggi;
    std::vector<int> righe;
    auto& azioni = ponte().dipendenze().azioni_copertura;
    azioni.messaggio = [&](QWidget*, const QString&, const QString& t, bool) {
        messaggi.push_back(t);
    };
    azioni.esegui = [&](board::FinestraCoperturaEmergenza& f) {
        righe.push_back(f.numero_righe());
        if (righe.size() == 1 && f.numero_righe() == 1 && f.esito_riga(0) == "2") {
            f.segna_riga(0);
        }
    };
    azioni.segna =
        [this](QWidget* parent,
               const board::SegnaCopertura& s) -> std::optional<board::CoperturaSegnata> {
        portfolio::FinestraSegnaGiocata dialogo(
            finestra->archivio(), s.surebet, s.esito, s.bookmaker, s.quota, s.stake, parent,
            {[](QWidget*, const QString&, const QString&) { return true; }, {}});
        dialogo.salva();
        return dialogo.result() == QDialog::Accepted
                   ? std::optional<board::CoperturaSegnata>({s.quota, s.stake})
                   : std::nullopt;
    };

    // Default mode with nothing marked: the refusal, no window.
    ponte()._apri_copertura_emergenza("sb1", 1);
    ASSERT_EQ(messaggi.size(), 1u);
    EXPECT_TRUE(righe.empty());

    // "1" placed: covering "2" without sisal, the bookmaker that failed.
    finestra->archivio().aggiornamento_bloccato([&](portfolio::Documento& d) {
        portfolio::segna_giocata(
            d, portfolio::ArgomentiSegnaGiocata{surebet(), "1", "snai", 2.1, 50.0, 2.1});
    });
    // The detail panel offers the coverage button on "2" only.
    EXPECT_EQ(ponte().esiti_da_coprire_per_riga("sb1"), std::set<std::string>{"2"});
    seleziona();
    auto* pannello = finestra->findChild<board::PannelloDettaglio*>();
    ASSERT_NE(pannello, nullptr);
    EXPECT_EQ(pannello->bottoni_gamba(0).size(), 2u);
    EXPECT_EQ(pannello->bottoni_gamba(1).size(), 3u);

    Q_EMIT pannello->copri_gamba_chiusa(1);
    ASSERT_EQ(righe.size(), 1u);
    const portfolio::Documento d = finestra->archivio().carica();
    const auto& coperta = d["sessioni"][0]["gambe"][1];
    EXPECT_EQ(coperta["bookmaker"], "eurobet");
    // Whole-euro precision: the window shows "punta 52€" and that is what is marked.
    EXPECT_DOUBLE_EQ(coperta["stake"].get<double>(), 52.0);
    // The cover moved the chips at once.
    EXPECT_NE(finestra->header()->lbl_conti->text(), QStringLiteral(" Disponibile: 0,00 € "));

    // Anchor mode: the clicked leg is the anchor, the other outcome is covered.
    finestra->config()["copertura_emergenza_su_scoperta"] = false;
    ponte()._apri_copertura_emergenza("sb1", 0, 10.0);
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(righe[1], 1);

    // Unknown rows and legs past the end open nothing.
    ponte()._apri_copertura_emergenza("nessuna", 0);
    ponte()._apri_copertura_emergenza("sb1", 5);
    EXPECT_EQ(righe.size(), 2u);
    EXPECT_EQ(messaggi.size(), 2u); // the second: "Copertura registrata: ..."
}

TEST_F(PonteSegna, LaPropostaParteQuandoLaFinestraTornaAttiva) {
    ponte().imposta_pending_segna(tabellone()->identita_di(gamba(0)));
    finestra->show();
    finestra->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(finestra.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !aperti.empty(); }));
    EXPECT_EQ(aperti[0].bookmaker, "snai");
}
