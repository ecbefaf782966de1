#include "board/ui/notifica_desktop.h"
#include "portfolio/ui/pannello_impostazioni_alert.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QSignalSpy>

using namespace quillmere;
using namespace quillmere::board;

// The body holds only what the surebet has: 4.6875 is rounded to 4.69, snai is listed once
// although two legs name it, and a missing market takes its separator away with it. With no match,
// profit or legs the title is a fixed text and the body is empty.
TEST(NotificaDesktop, TestoConEventoProfittoEBook) {
    struct Caso {
        json surebet;
        std::optional<double> profitto;
        QString titolo, corpo;
    };
    const Caso casi[] = {
        {json{{"match", "Roma vs Lazio"},
              {"mercato", "1X2"},
              {"gambe",
               {{{"bookmaker", "snai"}}, {{"bookmaker", "sisal"}}, {{"bookmaker", "snai"}}}}},
         4.6875, "Roma vs Lazio", QStringLiteral("+4.69% · 1X2 · SNAI, Sisal")},
        // Labels as on the board; a key with no label stays as it is.
        {json{{"match", "A vs B"},
              {"gambe", {{{"bookmaker", "gioco_digitale"}}, {{"bookmaker", "nuovo_book"}}}}},
         1.5, "A vs B", QStringLiteral("+1.50% · Gioco Digitale, nuovo_book")},
        {json{{"gambe", json::array()}}, std::nullopt, "Nuova surebet", ""},
    };
    for (const auto& c : casi) {
        const TestoNotifica t = testo_notifica(c.surebet, c.profitto);
        EXPECT_EQ(t.titolo, c.titolo);
        EXPECT_EQ(t.corpo, c.corpo);
    }
}

TEST(NotificaDesktop, IlClickApreLaRigaDellUltimaNotificaSenzaVassoioNiente) {
    bool vassoio = true;
    std::vector<TestoNotifica> mostrate;
    NotificaDesktop n(
        {[&] { return vassoio; }, [&](const TestoNotifica& t) { mostrate.push_back(t); }, {}},
        nullptr);
    QSignalSpy aperte(&n, &NotificaDesktop::apri_riga);
    n.on_cliccata(); // nothing shown yet
    EXPECT_EQ(aperte.count(), 0);
    n.mostra("a", json{{"match", "A vs B"}}, 2.0);
    n.mostra("b", json{{"match", "C vs D"}}, 3.0);
    ASSERT_EQ(mostrate.size(), 2u);
    EXPECT_EQ(mostrate[1].titolo, "C vs D");
    n.on_cliccata();
    ASSERT_EQ(aperte.count(), 1);
    EXPECT_EQ(aperte.at(0).at(0).toString(), "b");

    vassoio = false;
    n.mostra("c", json{{"match", "E vs F"}}, 1.0);
    EXPECT_EQ(mostrate.size(), 2u);
}

TEST(NotificaDesktop, SenzaAreaDiNotificaLInterruttoreESpentoEDiceIlPerche) {
    nlohmann::ordered_json config = {{"notifica_desktop_attiva", false}};
    portfolio::PannelloImpostazioniAlert pannello(config, {});
    // False comes first, so the second pass also checks that the panel undoes the disabled state
    // and its tooltip.
    for (const bool disponibile : {false, true}) {
        pannello.imposta_notifica_disponibile(disponibile);
        EXPECT_EQ(pannello.chk_notifica()->isEnabled(), disponibile);
        EXPECT_EQ(pannello.chk_notifica()->toolTip().contains("non ha un'area di notifica"),
                  !disponibile);
    }
    QSignalSpy cambi(&pannello, &portfolio::PannelloImpostazioniAlert::notifica_desktop_toggled);
    // The config starts at false, so this is a real change: a check box emits nothing when set to
    // the state it already has.
    pannello.chk_notifica()->setChecked(true);
    ASSERT_EQ(cambi.count(), 1);
    EXPECT_TRUE(cambi.at(0).at(0).toBool());
}
