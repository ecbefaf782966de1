#include "portfolio/ui/finestra_impostazioni_esiti.h"
#include "portfolio/ui/pannello_impostazioni_lab.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace quillmere::portfolio;
using Json = nlohmann::ordered_json;

namespace {

// The order matters: the entry at index 0 is the one shown when the configured sound is not in the
// list.
const PannelloImpostazioniAlert::Suoni SUONI{
    {QStringLiteral("beep"), QStringLiteral("Beep predefinito")},
    {QStringLiteral("ding"), QStringLiteral("Windows Ding")}};

// Members are built in declaration order, so config and salvataggi must stay above pannello, which
// refers to config and whose callback captures this.
struct Fixture {
    // Left empty so that the fields show their default values, such as the 0.78 threshold checked
    // below.
    Json config = Json::object();
    int salvataggi = 0;
    PannelloImpostazioniLab pannello{config, SUONI, [this](const Json&) {
                                         ++salvataggi;
                                     }};
};

} // namespace

TEST(PannelloImpostazioni, SuonoMancanteMostraIlPrimoSenzaToccareLaConfigurazione) {
    Json config = {{"suono_notifica", "chimes"}};
    PannelloImpostazioniAlert tab(config, SUONI);
    EXPECT_EQ(tab.combo_suono()->currentIndex(), 0);
    EXPECT_EQ(config["suono_notifica"], "chimes");

    // Changes the object the tab refers to; the combo box follows only at ricarica.
    config["suono_notifica"] = "ding";
    QSignalSpy scelta(&tab, &PannelloImpostazioniAlert::suono_selezionato);
    tab.ricarica();
    EXPECT_EQ(tab.combo_suono()->currentIndex(), 1);
    EXPECT_EQ(scelta.count(), 0); // a reload is not a choice
}

TEST(PannelloImpostazioni, LeSchedeImmediateEmettonoOgniCambio) {
    Fixture f;
    auto* alert = f.pannello.tab_alert();
    QSignalSpy audio(alert, &PannelloImpostazioniAlert::audio_toggled);
    QSignalSpy soglia(alert, &PannelloImpostazioniAlert::soglia_cambiata);
    QSignalSpy niche(alert, &PannelloImpostazioniAlert::niche_toggled);
    // With an empty configuration audio starts on and niche off. Setting a check box to the state
    // it already has emits nothing in Qt, so a changed default would show up here as a count of 0.
    alert->chk_audio()->setChecked(false);
    alert->spin_soglia()->setValue(2.5);
    alert->chk_niche()->setChecked(true);
    ASSERT_EQ(audio.count(), 1);
    EXPECT_FALSE(audio.at(0).at(0).toBool());
    ASSERT_EQ(soglia.count(), 1);
    EXPECT_DOUBLE_EQ(soglia.at(0).at(0).toDouble(), 2.5);
    EXPECT_EQ(niche.count(), 1);

    auto* puntate = f.pannello.tab_puntate();
    QSignalSpy conti(puntate, &PannelloImpostazioniPuntate::preferisci_conti_toggled);
    puntate->chk_preferisci_conti()->setChecked(false);
    EXPECT_EQ(conti.count(), 1);
    EXPECT_FALSE(f.pannello.is_dirty()); // immediate tabs never hold unsaved changes
}

TEST(PannelloImpostazioni, CommissioneEContiAttiviSiLeggonoESiEmettono) {
    Json config = {{"commissioni_book", {{"snai", 4.5}}}, {"solo_conti_attivi", true}};
    PannelloImpostazioniPuntate puntate(config);
    PannelloImpostazioniAlert alert(config, SUONI);
    EXPECT_TRUE(alert.chk_conti_attivi()->isChecked());
    QSignalSpy commissione(&puntate, &PannelloImpostazioniPuntate::commissione_cambiata);
    // Choosing a bookmaker shows its commission and changes nothing.
    puntate.combo_commissione()->setCurrentIndex(puntate.combo_commissione()->findData("snai"));
    EXPECT_DOUBLE_EQ(puntate.spin_commissione()->value(), 4.5);
    puntate.combo_commissione()->setCurrentIndex(puntate.combo_commissione()->findData("sisal"));
    EXPECT_DOUBLE_EQ(puntate.spin_commissione()->value(), 0.0);
    EXPECT_EQ(commissione.count(), 0);
    puntate.spin_commissione()->setValue(2.0);
    ASSERT_EQ(commissione.count(), 1);
    EXPECT_EQ(commissione.at(0).at(0).toString(), "sisal");
    EXPECT_DOUBLE_EQ(commissione.at(0).at(1).toDouble(), 2.0);

    QSignalSpy conti(&alert, &PannelloImpostazioniAlert::conti_attivi_toggled);
    alert.chk_conti_attivi()->setChecked(false);
    EXPECT_EQ(conti.count(), 1);
    alert.ricarica();
    EXPECT_EQ(conti.count(), 1) << "a reload is not a change";
}

TEST(PannelloImpostazioni, QuoteVecchieSpenteSenzaChiaveELetteDalFile) {
    Json vecchio = Json::object();
    PannelloImpostazioniAlert alert(vecchio, SUONI);
    EXPECT_EQ(alert.spin_quote_vecchie()->value(), 0);
    EXPECT_EQ(alert.spin_quote_vecchie()->text(), "mai");

    Json config = {{"nascondi_quote_vecchie_minuti", 10}};
    alert.ricarica(config);
    EXPECT_EQ(alert.spin_quote_vecchie()->value(), 10);
    QSignalSpy cambiate(&alert, &PannelloImpostazioniAlert::quote_vecchie_cambiate);
    alert.spin_quote_vecchie()->setValue(3);
    ASSERT_EQ(cambiate.count(), 1);
    EXPECT_EQ(cambiate.at(0).at(0).toInt(), 3);
    alert.ricarica();
    EXPECT_EQ(cambiate.count(), 1) << "a reload is not a change";
}

TEST(PannelloImpostazioni, SpegnereLaProtezioneChiedeConferma) {
    Fixture f;
    auto* puntate = f.pannello.tab_puntate();
    int domande = 0;
    bool risposta = false;
    // Replaces the confirmation box. The lambda captures by reference, so changing risposta later
    // changes the next answer.
    puntate->set_conferma([&](QWidget*) {
        ++domande;
        return risposta;
    });
    QSignalSpy spy(puntate, &PannelloImpostazioniPuntate::protezione_puntate_toggled);

    // After a No the box has to be ticked again, and that correction must neither ask a second
    // time nor emit the signal.
    puntate->chk_protezione()->setChecked(false); // answered No
    EXPECT_EQ(domande, 1);
    EXPECT_TRUE(puntate->chk_protezione()->isChecked());
    EXPECT_EQ(spy.count(), 0);

    risposta = true;
    puntate->chk_protezione()->setChecked(false);
    EXPECT_EQ(domande, 2);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.at(0).at(0).toBool());

    puntate->chk_protezione()->setChecked(true); // turning it on never asks
    EXPECT_EQ(domande, 2);
    EXPECT_EQ(spy.count(), 2);

    // The box is ticked at this point, so the reload makes the very change that asks when it comes
    // from the user.
    f.config["protezione_puntate_attiva"] = false;
    puntate->ricarica(); // a reload never asks
    EXPECT_EQ(domande, 2);
    EXPECT_EQ(spy.count(), 2);
}

TEST(PannelloImpostazioni, LaSchedaEsitiESporcaSoloSeIValoriDifferiscono) {
    Fixture f;
    auto* esiti = f.pannello.tab_esiti();
    EXPECT_FALSE(f.pannello.is_dirty());
    QTest::keyClicks(esiti->edit_chiave(), QStringLiteral("abc"));
    EXPECT_TRUE(f.pannello.is_dirty());
    // Going back to the original empty key clears the dirty state: it comes from comparing values,
    // not from remembering that a key was pressed.
    esiti->edit_chiave()->clear();
    EXPECT_FALSE(f.pannello.is_dirty());

    esiti->spin_soglia()->setValue(0.9);
    esiti->combo_provider()->setCurrentIndex(
        esiti->combo_provider()->findData(QStringLiteral("fotmob")));
    EXPECT_TRUE(f.pannello.is_dirty());
    // Puts the stored values back in the fields, 0.78 for the threshold instead of 0.9, without
    // calling the save callback.
    f.pannello.discard();
    EXPECT_FALSE(f.pannello.is_dirty());
    EXPECT_DOUBLE_EQ(esiti->spin_soglia()->value(), 0.78);
    EXPECT_EQ(f.salvataggi, 0);
}

TEST(PannelloImpostazioni, SalvataggioEsitiScriveITreValoriEMascheraLaChiave) {
    // An unknown provider is shown as the automatic one, and the spaces around the key are trimmed
    // when it is loaded.
    Json config = {{"risultati_api_provider", "sconosciuto"}, {"risultati_api_key", "  segreto "}};
    int salvataggi = 0;
    PannelloImpostazioniLab pannello(config, SUONI, [&](const Json&) { ++salvataggi; });
    auto* esiti = pannello.tab_esiti();
    EXPECT_EQ(esiti->combo_provider()->currentText(),
              QStringLiteral("Auto — più siti (consigliato)"));
    EXPECT_EQ(esiti->edit_chiave()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(esiti->edit_chiave()->text(), QStringLiteral("segreto"));

    QSignalSpy salvata(&pannello, &PannelloImpostazioniLab::config_salvata);
    esiti->spin_soglia()->setValue(0.85);
    // Only the threshold was edited, yet all three values are written as the fields show them, so
    // the stored provider becomes "auto" and the key loses its spaces.
    EXPECT_TRUE(pannello.salva());
    EXPECT_EQ(salvataggi, 1);
    EXPECT_EQ(salvata.count(), 1);
    EXPECT_FALSE(pannello.is_dirty());
    EXPECT_EQ(config["risultati_api_provider"], "auto");
    EXPECT_EQ(config["risultati_api_key"], "segreto");
    EXPECT_DOUBLE_EQ(config["risultati_soglia_match"].get<double>(), 0.85);
}

TEST(PannelloImpostazioni, SelezioneDelleSchedePerNome) {
    Fixture f;
    // Letter case does not matter: "ESITI" and "alert" find their tabs just as "Puntate" does.
    const std::pair<const char*, int> casi[] = {
        {"Puntate", 1}, {"ESITI", 2}, {"alert", 0}, {"altro", 0}};
    for (const auto& [nome, indice] : casi) {
        f.pannello.seleziona_tab(QString::fromLatin1(nome));
        EXPECT_EQ(f.pannello.tabs()->currentIndex(), indice) << nome;
    }
}

TEST(PannelloImpostazioni, LaFinestraEsitiSalvaEChiude) {
    Json config = Json::object();
    int salvataggi = 0;
    FinestraImpostazioniEsiti finestra(config, [&](const Json&) { ++salvataggi; });
    EXPECT_EQ(finestra.windowTitle(), QStringLiteral("Portafoglio — Impostazioni esiti"));
    finestra.pannello()->spin_soglia()->setValue(0.6);
    // Leaving through reject drops the edit: the callback is not called and the key is not even
    // added to the configuration.
    finestra.reject();
    EXPECT_EQ(salvataggi, 0);
    EXPECT_FALSE(config.contains("risultati_soglia_match"));
}
