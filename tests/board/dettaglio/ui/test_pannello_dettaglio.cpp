#include "board/dettaglio/ui/etichetta_esito.h"
#include "board/dettaglio/ui/pannello_dettaglio.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace quillmere;
using namespace quillmere::board;
using Json = nlohmann::ordered_json;

namespace {

// The argument is ignored, so each call gives the same palette. The four colours differ, so a
// cell's foreground tells which entry painted it. The button sheets carry padding and min-height
// because the row height checks depend on both.
std::map<std::string, QString> colori_prova(const QString&) {
    return {{"quota_tolta", "#FBBF24"},
            {"quota_salita", "#4ADE80"},
            {"quota_scesa", "#F87171"},
            {"table_fg", "#E2E8F0"},
            {"btn_apri", "QPushButton{color:#BFDBFE; padding: 4px 10px; min-height: 30px;}"},
            {"btn_segna", "QPushButton{padding: 4px 10px; min-height: 30px;}"},
            {"btn_copertura_emergenza", "QPushButton{padding: 3px 8px; min-height: 44px;}"}};
}

DatiDettaglio due_gambe(double pct) {
    DatiDettaglio d;
    d.match = "Sinner vs Alcaraz";
    d.meta = QStringLiteral("Tennis · T/T · 20/12 18:00");
    d.sport = "Tennis - Serbia";
    // With zero decimals the stakes read "100 €", while the profit still shows two decimals as
    // "4,55 €".
    d.decimali = 0;
    d.risultato = {{"gambe",
                    {{{"esito", "1"}, {"quota", 2.1}, {"bookmaker", "snai"}, {"stake", 49.0}},
                     {{"esito", "2"}, {"quota", 2.05}, {"bookmaker", "sisal"}, {"stake", 51.0}}}},
                   {"budget_reale", 100.0},
                   {"ritorno_garantito", 104.55},
                   {"profitto_reale", 4.55},
                   {"profitto_reale_pct", pct}};
    d.consiglio = {{0, QStringLiteral("Prima")}, {1, QStringLiteral("Seconda")}};
    return d;
}

// Works only for cells that hold an item: item() returns null for the others, such as column 5,
// whose buttons are a cell widget.
QString testo_cella(const PannelloDettaglio& p, int riga, int colonna) {
    return p.tabella()->item(riga, colonna)->text();
}

} // namespace

TEST(EtichettaEsito, LineeUnderOverEMercato) {
    // The line may come from the outcome itself ("Over 5,5" gives "O 5.5", comma turned into a
    // point) or, for a bare "U" or "O", from a U/O market. A 1X2 market has no line to lend, so
    // "U" stays "U". "Overtime" guards against matching on the prefix "Over" alone, and an empty
    // outcome becomes "?".
    const std::tuple<const char*, const char*, const char*> casi[] = {
        {"Over 5,5", "", "O 5.5"},
        {" under 2.5 ", "", "U 2.5"},
        {"U", "U/O 5.5", "U 5.5"},
        {"O", " U/O 3 ", "O 3"},
        {"U", "1X2", "U"},
        {"X", "1X2", "X"},
        {"", "", "?"},
        {"Overtime", "", "Overtime"},
    };
    for (const auto& [esito, mercato, atteso] : casi) {
        EXPECT_EQ(_etichetta_esito_mercato(esito, mercato), atteso) << esito;
    }
    // The sport is recognised in either letter case and with more text after it, such as a country
    // or a circuit. An empty sport carries no risk.
    EXPECT_TRUE(sport_con_rischio_ritiro("Tennis - Serbia"));
    EXPECT_TRUE(sport_con_rischio_ritiro("tennis tavolo"));
    EXPECT_TRUE(sport_con_rischio_ritiro("Padel – WPT"));
    EXPECT_FALSE(sport_con_rischio_ritiro("Calcio - Serie A"));
    EXPECT_FALSE(sport_con_rischio_ritiro(""));
}

TEST(PannelloDettaglio, AvvisoRoiAnomaloDaOttoPerCento) {
    PannelloDettaglio p(colori_prova);
    // The threshold is inclusive: exactly 8.0 already shows the warning.
    p.mostra(due_gambe(8.0));
    EXPECT_FALSE(p.lbl_avviso_roi()->isHidden());
    EXPECT_TRUE(
        p.lbl_avviso_roi()->text().startsWith(QStringLiteral("⚠ ROI 8,0% — margine anomalo")));
    // The warning prints one decimal, where 7.99 would read 8,0, so the comparison has to use the
    // unrounded value. The second call must also hide the label that the first one showed.
    p.mostra(due_gambe(7.99));
    EXPECT_TRUE(p.lbl_avviso_roi()->isHidden());
    EXPECT_EQ(p.lbl_roi_badge()->text(), QStringLiteral("ROI 7,99%"));
    EXPECT_EQ(p.valore_card(1)->text(), QStringLiteral("+4,55 €"));
    EXPECT_EQ(p.valore_card(2)->text(), QStringLiteral("100 €"));
    EXPECT_EQ(p.lbl_footer()->text(),
              QStringLiteral("Stake totale 100 €  ·  Profitto garantito 4,55 €  ·  ROI 7,99%"));
}

TEST(PannelloDettaglio, IlPianoDiGiocoDaTastiera) {
    PannelloDettaglio p(colori_prova);
    p.mostra(due_gambe(2.0));
    p.show();
    QApplication::setActiveWindow(&p);
    QSignalSpy apri(&p, &PannelloDettaglio::apri_book);
    QSignalSpy quota(&p, &PannelloDettaglio::modifica_quota_manuale);
    p.tabella()->setFocus();
    p.tabella()->setCurrentCell(1, 0);
    QTest::keyClick(p.tabella(), Qt::Key_Return);
    ASSERT_EQ(apri.count(), 1);
    EXPECT_EQ(apri[0][0].toInt(), 1);
    QTest::keyClick(p.tabella(), Qt::Key_F2);
    ASSERT_EQ(quota.count(), 1);
    EXPECT_EQ(quota[0][0].toInt(), 1);
    // Tab goes on to the leg's buttons, never round the cells.
    EXPECT_FALSE(p.tabella()->tabKeyNavigation());
    QTest::keyClick(p.tabella(), Qt::Key_Tab);
    const QWidget* dopo = QApplication::focusWidget();
    ASSERT_NE(dopo, nullptr);
    EXPECT_NE(dopo, p.tabella());
    EXPECT_TRUE(qobject_cast<const QPushButton*>(dopo)) << dopo->metaObject()->className();
}

TEST(PannelloDettaglio, TestiDelFeedMostratiComeTesto) {
    PannelloDettaglio p(colori_prova);
    DatiDettaglio d = due_gambe(2.0);
    d.meta = QStringLiteral("Tennis · <i>T/T</i> · 20/12 18:00");
    p.mostra(d);
    for (const QLabel* l : p.findChildren<QLabel*>()) {
        EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString();
    }
}

TEST(PannelloDettaglio, AvvisoRitiroInformativoSoloSeTutteLeGambeLoEscludono) {
    PannelloDettaglio p(colori_prova);
    DatiDettaglio d = due_gambe(3.0);
    // The informative text needs the flag on both legs; clearing it on one is enough to turn the
    // note into a warning.
    d.risultato["gambe"][0]["escluso_ritiro"] = true;
    d.risultato["gambe"][1]["escluso_ritiro"] = true;
    p.mostra(d);
    EXPECT_FALSE(p.lbl_avviso_regolamento()->isHidden());
    EXPECT_TRUE(p.lbl_avviso_regolamento()->text().startsWith(QStringLiteral("ℹ Escluso ritiro")));

    d.risultato["gambe"][1]["escluso_ritiro"] = false;
    p.mostra(d);
    EXPECT_TRUE(
        p.lbl_avviso_regolamento()->text().startsWith(QStringLiteral("⚠ Rischio regolamento")));

    // The sport decides first: for one without the retirement risk the notice disappears, even
    // though the second leg is still not excluded.
    d.sport = "Calcio";
    p.mostra(d);
    EXPECT_TRUE(p.lbl_avviso_regolamento()->isHidden());
}

TEST(PannelloDettaglio, GambaToltaQuotaManualeEConsigli) {
    PannelloDettaglio p(colori_prova);
    DatiDettaglio d = due_gambe(3.0);
    d.risultato["gambe"].push_back({{"esito", "X"}, {"bookmaker", "goldbet"}, {"stake", 0.0}});
    d.consiglio = {
        {0, QStringLiteral("Prima")}, {1, QStringLiteral("Seconda")}, {2, QStringLiteral("Terza")}};
    d.tolta_per_indice = {false, false, true};
    d.variazioni_quota[{"X", "goldbet"}] = {QString(), 2.05};
    d.variazioni_quota[{"1", "snai"}] = {QStringLiteral("▲ 2.0"), 2.1};
    d.indici_quota_manuale = {1};
    p.mostra(d);

    EXPECT_EQ(testo_cella(p, 2, 1), QStringLiteral("Tolta (era 2.05)"));
    EXPECT_EQ(p.tabella()->item(2, 1)->foreground().color(), QColor("#FBBF24"));
    EXPECT_EQ(testo_cella(p, 2, 4), QString()); // a removed leg gets no order label
    EXPECT_EQ(testo_cella(p, 0, 1), QStringLiteral("2.1 ▲"));
    EXPECT_EQ(p.tabella()->item(0, 1)->toolTip(), QStringLiteral("Quota precedente: 2.0"));
    EXPECT_EQ(testo_cella(p, 1, 1), QStringLiteral("2.05 (sito)"));
    EXPECT_EQ(p.tabella()->item(1, 1)->foreground().color(), QColor("#4ADE80"));
    EXPECT_FALSE(p.banner_quote_manuali()->isHidden());
    EXPECT_EQ(testo_cella(p, 0, 3), QStringLiteral("49 €  (49,0%)"));
    EXPECT_EQ(p.tabella()->item(0, 4)->foreground().color(), QColor("#F87171"));
    // Without the program's bookmaker cell the name still comes from the catalogue.
    EXPECT_EQ(testo_cella(p, 0, 2), QStringLiteral("SNAI"));
    EXPECT_EQ(testo_cella(p, 2, 2), QStringLiteral("Goldbet"));
}

TEST(PannelloDettaglio, BottoniDiCoperturaPerModalita) {
    PannelloDettaglio p(colori_prova);
    DatiDettaglio d = due_gambe(3.0);
    d.copertura_su_scoperta = true; // nothing placed: nothing to cover
    p.mostra(d);
    EXPECT_EQ(p.bottoni_gamba(0).size(), 2u);
    EXPECT_EQ(p.bottoni_gamba(1).size(), 2u);

    // Outcomes are matched by name, so "2" adds the third button to row 1 and leaves row 0 with
    // two.
    d.esiti_da_coprire = {"2"};
    p.mostra(d);
    EXPECT_EQ(p.bottoni_gamba(0).size(), 2u);
    ASSERT_EQ(p.bottoni_gamba(1).size(), 3u);
    EXPECT_EQ(p.bottoni_gamba(1)[2]->text(), QStringLiteral("Copertura di\nemergenza"));
    // Three styled buttons need more than the usual row: none may be clipped.
    const QWidget* cella = p.tabella()->cellWidget(1, 5);
    EXPECT_GE(p.tabella()->rowHeight(1), cella->minimumSizeHint().height());
    // The row must hold 36 pixels of fixed space plus the three buttons at their maximum heights.
    // Summing maximum rather than minimum heights keeps the check valid when each button is at its
    // tallest.
    int pila = 8 + 10 + 10 + 8;
    for (const QPushButton* b : p.bottoni_gamba(1)) {
        pila += b->maximumHeight();
    }
    EXPECT_GE(p.tabella()->rowHeight(1), pila);
    // The buttons keep their own heights whatever the sheet's padding adds.
    EXPECT_EQ(p.bottoni_gamba(1)[0]->minimumHeight(), 30);
    EXPECT_EQ(p.bottoni_gamba(1)[2]->maximumHeight(), 44);
    // Row 0 still has two buttons and keeps the usual height, so the extra room is given row by
    // row.
    EXPECT_EQ(p.tabella()->rowHeight(0), 142);

    // `esiti_da_coprire` still holds only "2", yet row 0 gets the button too: the list does not
    // limit this mode.
    d.copertura_su_scoperta = false; // anchor mode: one on every leg
    p.mostra(d);
    for (int riga = 0; riga < 2; ++riga) {
        ASSERT_EQ(p.bottoni_gamba(riga).size(), 3u);
        EXPECT_EQ(p.bottoni_gamba(riga)[2]->text(),
                  QStringLiteral("Questa l'ho piazzata:\ntrova le altre"));
    }
    QSignalSpy copri(&p, &PannelloDettaglio::copri_gamba_chiusa);
    QSignalSpy apri(&p, &PannelloDettaglio::apri_book);
    QSignalSpy segna(&p, &PannelloDettaglio::segna_giocata);
    // Three different buttons are clicked across two rows, so a signal wired to the wrong button
    // or carrying the wrong leg index shows up below.
    p.bottoni_gamba(1)[2]->click();
    p.bottoni_gamba(0)[0]->click();
    p.bottoni_gamba(1)[1]->click();
    ASSERT_EQ(copri.count(), 1);
    EXPECT_EQ(copri.at(0).at(0).toInt(), 1);
    EXPECT_EQ(apri.at(0).at(0).toInt(), 0);
    EXPECT_EQ(segna.at(0).at(0).toInt(), 1);
}

TEST(PannelloDettaglio, SegnaRestaAlSuoPostoQuandoAppareLaCopertura) {
    PannelloDettaglio p(colori_prova);
    p.resize(700, 600);
    DatiDettaglio d = due_gambe(3.0);
    d.copertura_su_scoperta = true;
    p.mostra(d);
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    const auto posto = [&p](int riga, int bottone) {
        const QPushButton* b = p.bottoni_gamba(riga).at(static_cast<std::size_t>(bottone));
        return QRect(b->mapTo(&p, QPoint(0, 0)), b->size());
    };
    QApplication::processEvents();
    const QRect segna = posto(1, 1);
    const QRect apri = posto(1, 0);
    ASSERT_FALSE(segna.isEmpty());

    // The first mark: leg "2" is now to be covered and gets its coverage button.
    d.esiti_da_coprire = {"2"};
    p.mostra(d);
    QApplication::processEvents();
    ASSERT_EQ(p.bottoni_gamba(1).size(), 3u);
    EXPECT_EQ(posto(1, 1), segna);
    EXPECT_EQ(posto(1, 0), apri);
    EXPECT_GE(posto(1, 2).top(), segna.bottom());
}

TEST(PannelloDettaglio, TotaleZeroEStatoVuoto) {
    PannelloDettaglio p(colori_prova);
    // A new panel must start in the empty state, before the first `mostra`.
    EXPECT_FALSE(p.lbl_vuoto()->isHidden());
    EXPECT_TRUE(p.corpo()->isHidden());
    DatiDettaglio d = due_gambe(3.0);
    // A zero total must not cause a division by zero: the share is computed as if the total were
    // 1, so 49 gives 4900,0%.
    d.risultato["budget_reale"] = 0.0;
    p.mostra(d);
    EXPECT_EQ(testo_cella(p, 0, 3), QStringLiteral("49 €  (4900,0%)"));
    QSignalSpy modifica(&p, &PannelloDettaglio::modifica_quota_manuale);
    // Only the price column opens the manual edit. The second double click, on column 2, must add
    // no signal, hence the count of one.
    Q_EMIT p.tabella()->cellDoubleClicked(1, 1);
    Q_EMIT p.tabella()->cellDoubleClicked(1, 2);
    ASSERT_EQ(modifica.count(), 1);
    EXPECT_EQ(modifica.at(0).at(0).toInt(), 1);
    p.mostra_vuoto();
    EXPECT_TRUE(p.corpo()->isHidden());
    EXPECT_TRUE(p.lbl_nota_ottimizzazione()->text().isEmpty());
}

TEST(PannelloDettaglio, InUnPannelloStrettoIlBookmakerRestaLeggibile) {
    PannelloDettaglio p(colori_prova);
    // The panel is sized and shown before the data arrives, so the column widths are worked out
    // against a real narrow viewport.
    p.resize(530, 800);
    p.show();
    DatiDettaglio d = due_gambe(3.0);
    d.risultato["gambe"][0]["bookmaker"] = "casinosanremo";
    p.mostra(d);
    const QTableWidget* t = p.tabella();
    // Both limits must hold at once: the name fits in its column and the buttons column does not
    // fall below the minimum its widget needs.
    EXPECT_GE(t->columnWidth(2), t->fontMetrics().horizontalAdvance("casinosanremo"));
    EXPECT_GE(t->columnWidth(5), t->cellWidget(0, 5)->minimumSizeHint().width());
}
