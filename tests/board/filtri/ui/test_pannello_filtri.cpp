/*
 * Checks the filter checklists on their own and then the panel that groups them in tabs over a
 * shared JSON configuration. The panel reads the known and excluded values when built and on
 * `ricarica`, and `salva` writes the unticked ones back into the same object, then runs the
 * callback and emits `config_salvata`. A recurring rule is that a save may change only what the
 * user could see, with hidden bookmakers as the exception. The tests therefore keep the
 * configuration alive beside the panel and read it directly.
 */
#include "board/filtri/ui/pannello_filtri_lab.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>

using namespace quillmere;
using namespace quillmere::board;
using Json = nlohmann::ordered_json;
using Chiavi = std::vector<std::string>;

namespace {

// "bet365" is both known and excluded, which lets a test hide it and see what a save does with its
// exclusion. The empty list is an explicit array because a save must give back an array, not null.
Json config_di_prova() {
    return {
        {"sport_noti", {"Tennis", "Calcio", "basket"}},
        {"sport_esclusi", {"Curling"}}, // not listed: must survive a save
        {"bookmaker_noti", {"snai", "bet365", "sisal"}},
        {"bookmaker_esclusi", {"bet365"}},
        {"mercati_noti", {"1X2"}},
        {"mercati_esclusi", Json::array()},
        {"bookmaker_etichette", {{"snai", "SNAI"}, {"sisal", "Sisal"}}},
    };
}

} // namespace

TEST(PannelloFiltroChecklist, OrdinePerEtichettaEStatoSporcoCalcolatoAlBisogno) {
    const Json etichette = {{"c", "alfa"}, {"a", "Zeta"}};
    PannelloFiltroChecklist lista({"a", "b", "c"}, {"b"}, etichette, false);
    // "Zeta" < "alfa" < "b": capitals first, keys without a label by themselves.
    EXPECT_EQ(lista.chiavi_mostrate(), (Chiavi{"a", "c", "b"}));
    // Excluded keys are the unticked boxes, listed in display order: further down "c" comes before
    // "b" because its label sorts first.
    EXPECT_EQ(lista.chiavi_escluse(), (Chiavi{"b"}));
    EXPECT_FALSE(lista.is_dirty());

    // The dirty state compares the boxes with the snapshot, so ticking the same box again makes
    // the list unmodified without any save.
    lista.casella("a")->setChecked(false);
    EXPECT_TRUE(lista.is_dirty());
    lista.casella("a")->setChecked(true);
    EXPECT_FALSE(lista.is_dirty());

    lista.casella("c")->setChecked(false);
    // The snapshot becomes the new baseline: `discard` goes back to "c" and "b" excluded, not to
    // the state at construction.
    lista.salva_snapshot();
    EXPECT_FALSE(lista.is_dirty());
    lista.casella("b")->setChecked(true);
    lista.discard();
    EXPECT_EQ(lista.chiavi_escluse(), (Chiavi{"c", "b"}));
}

TEST(PannelloFiltroChecklist, SenzaValoriSpiegaCheLaListaSiRiempieDaSola) {
    PannelloFiltroChecklist lista({}, {}, Json::object(), false);
    bool trovato = false;
    // The explanation has no accessor, so the test looks for it among the child labels.
    for (auto* l : lista.findChildren<QLabel*>()) {
        trovato |= l->text().startsWith(QStringLiteral("Nessun valore ancora osservato"));
    }
    EXPECT_TRUE(trovato);
}

TEST(PannelloFiltriLab, SalvaConservaLeEsclusioniNonElencateEMaiIBookNascosti) {
    Json config = config_di_prova();
    int salvataggi = 0;
    // The callback only counts. The new exclusions are checked on `config` itself, which the panel
    // modifies in place and which must outlive it.
    PannelloFiltriLab pannello(config, {"bet365"}, [&](const Json&) { ++salvataggi; });
    EXPECT_EQ(pannello.checklist_bookmaker()->chiavi_mostrate(), (Chiavi{"snai", "sisal"}));
    EXPECT_EQ(pannello.checklist_bookmaker()->casella("bet365"), nullptr);

    pannello.checklist_sport()->casella("Calcio")->setChecked(false);
    pannello.checklist_bookmaker()->casella("sisal")->setChecked(false);
    EXPECT_TRUE(pannello.is_dirty());
    QSignalSpy salvata(&pannello, &PannelloFiltriLab::config_salvata);
    EXPECT_TRUE(pannello.salva());
    EXPECT_EQ(salvataggi, 1);
    EXPECT_EQ(salvata.count(), 1);
    EXPECT_FALSE(pannello.is_dirty());
    // "Curling" has no checkbox, so it is kept as it was and the newly unticked "Calcio" follows
    // it.
    EXPECT_EQ(config["sport_esclusi"], Json({"Curling", "Calcio"}));
    // A hidden bookmaker is treated differently: "bet365" was excluded before, but the save drops
    // it and leaves only "sisal".
    EXPECT_EQ(config["bookmaker_esclusi"], Json({"sisal"}));
    EXPECT_EQ(config["mercati_esclusi"], Json::array());
}

TEST(PannelloFiltriLab, RicaricaElencaIValoriScopertiNelFrattempo) {
    Json config = config_di_prova();
    PannelloFiltriLab pannello(config, {"bet365"}, {});
    pannello.seleziona_tab(QStringLiteral("sport"));
    // The value is added behind the panel's back; nothing changes on screen until `ricarica` reads
    // the configuration again.
    config["sport_noti"].push_back("Kabaddi");
    pannello.ricarica();
    // Reloading must not move the user to another tab.
    EXPECT_EQ(pannello.tabs()->currentIndex(), 2);
    ASSERT_NE(pannello.checklist_sport()->casella("Kabaddi"), nullptr);
    // A value is ticked unless it is excluded, so a newly found sport starts as accepted.
    // "Curling" is excluded but not known, and gets no box.
    EXPECT_TRUE(pannello.checklist_sport()->casella("Kabaddi")->isChecked());
    EXPECT_FALSE(pannello.checklist_sport()->casella("Curling"));

    // Tab names match in either letter case, and an unknown name selects the first tab.
    const std::pair<const char*, int> casi[] = {{"Mercati", 1}, {"bookmaker", 0}, {"altro", 0}};
    for (const auto& [tipo, indice] : casi) {
        pannello.seleziona_tab(QString::fromLatin1(tipo));
        EXPECT_EQ(pannello.tabs()->currentIndex(), indice) << tipo;
    }
}

TEST(PannelloFiltriLab, IlBottoneDelleNascosteChiamaIlGestore) {
    Json config = config_di_prova();
    PannelloFiltriLab pannello(config, {}, {});
    int chiamate = 0;
    // The handler is set after construction, so the button must look it up when clicked.
    pannello.set_handler_nascoste([&] { ++chiamate; });
    pannello.btn_nascoste()->click();
    EXPECT_EQ(chiamate, 1);
    EXPECT_EQ(pannello.btn_salva()->objectName(), QStringLiteral("labConfigSalva"));
}

TEST(PannelloFiltriLab, UnEsclusioneDiUnValoreScopertoAPannelloApertoSopravvive) {
    Json config = config_di_prova();
    config["sport_esclusi"] = Json({"Kabaddi"});
    PannelloFiltriLab pannello(config, {}, {});
    // Discovered live while the panel is open: the checklist does not show it yet.
    config["sport_noti"].push_back("Kabaddi");
    EXPECT_EQ(pannello.checklist_sport()->casella("Kabaddi"), nullptr);
    // The save must go by the boxes on display, not by the known values. "Kabaddi" is known by now
    // but has no box, and counting it as not unticked would lose its exclusion.
    EXPECT_TRUE(pannello.salva());
    EXPECT_EQ(config["sport_esclusi"], Json({"Kabaddi"}));

    // Once listed, unticking and ticking it again is the user's choice.
    pannello.ricarica();
    ASSERT_NE(pannello.checklist_sport()->casella("Kabaddi"), nullptr);
    EXPECT_FALSE(pannello.checklist_sport()->casella("Kabaddi")->isChecked());
    // Now the box exists, so ticking it is a real choice and the save removes the exclusion.
    pannello.checklist_sport()->casella("Kabaddi")->setChecked(true);
    EXPECT_TRUE(pannello.salva());
    EXPECT_EQ(config["sport_esclusi"], Json::array());
}
