#include "app/finestra/finestra_principale.h"
#include "app/finestra/vassoio_finestra.h"
#include "board/ui/tabellone_surebet.h"
#include "support/ui/dal_feed.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTreeView>

using namespace quillmere;
using app::FinestraPrincipale;
using app::VassoioFinestra;

namespace {

// The tray as the tests see it: whether it is there, and every show/hide of the icon.
struct VassoioFinto {
    bool disponibile = true;
    // One entry per request, so a repeated or missing one shows up in the comparison.
    std::vector<bool> visibile;
    // The functions capture this object, which must stay in place for as long as the tray uses
    // them; availability is read at each call.
    board::NotificaDesktop::Vassoio seam() {
        return {[this] { return disponibile; }, [](const board::TestoNotifica&) {},
                [this](bool v) {
                    visibile.push_back(v);
                }};
    }
};

json surebet(int i) {
    json s = json::parse(R"({"sport": "Tennis - ATP", "mercato": "T/T",
        "gambe": [{"esito": "1", "bookmaker": "snai", "quota": 2.1},
                  {"esito": "2", "bookmaker": "sisal", "quota": 2.1}]})");
    s["id"] = "r" + std::to_string(i);
    s["match"] = "Casa " + std::to_string(i) + " vs Ospite";
    return s;
}

} // namespace

TEST(VassoioFinestra, LIconaSegueSubitoLInterruttore) {
    struct Caso {
        bool disponibile;
        bool all_avvio;
        std::vector<bool> interruttore;
        std::vector<bool> atteso;
    };
    // The first expected value comes from construction: starting off gives false, then the three
    // switches add true, false, true. Without a tray the list stays empty even when the switch
    // starts on.
    const Caso casi[] = {
        {true, false, {true, false, true}, {false, true, false, true}},
        {true, true, {false}, {true, false}},
        // No tray: the switch is disabled and nothing is ever created.
        {false, true, {false, true}, {}},
    };
    for (const auto& c : casi) {
        VassoioFinto finto;
        finto.disponibile = c.disponibile;
        // No window or board is passed: the icon alone depends on the switch.
        VassoioFinestra vassoio(nullptr, nullptr, c.all_avvio, finto.seam(), nullptr);
        for (const bool acceso : c.interruttore) {
            vassoio.imposta_attiva(acceso);
        }
        EXPECT_EQ(finto.visibile, c.atteso);
        EXPECT_EQ(vassoio.disponibile(), c.disponibile);
    }
}

class ClickSullaNotifica : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("LOCALAPPDATA", dir.path().toUtf8());
        finestra = std::make_unique<FinestraPrincipale>(std::nullopt, nullptr);
        for (int i = 0; i < 40; ++i) {
            test::dal_feed(*finestra, surebet(i), QString::number(i + 1) + "-0", false);
        }
        finestra->resize(1280, 720);
        finestra->show();
        vassoio = std::make_unique<VassoioFinestra>(finestra.get(), finestra->tabellone(), true,
                                                    finto.seam(), nullptr);
    }
    QModelIndex item(const std::string& chiave) {
        return finestra->tabellone()->indice_vista(chiave);
    }
    void clicca(const std::string& chiave) {
        vassoio->notifica()->mostra(chiave, surebet(0), 2.0);
        vassoio->notifica()->on_cliccata();
    }
    // The row and each of its legs lie wholly inside the list's viewport, top to bottom.
    bool con_le_gambe_in_vista(const QModelIndex& riga) {
        QTreeView* albero = finestra->tabellone()->albero();
        const int altezza = albero->viewport()->height();
        auto in_vista = [&](const QModelIndex& item) {
            const QRect r = albero->visualRect(item);
            return !r.isEmpty() && r.top() >= 0 && r.bottom() < altezza;
        };
        bool tutte = in_vista(riga);
        for (int i = 0; i < riga.model()->rowCount(riga); ++i) {
            tutte = tutte && in_vista(riga.model()->index(i, 0, riga));
        }
        return tutte;
    }
    QTemporaryDir dir;
    VassoioFinto finto;
    std::unique_ptr<FinestraPrincipale> finestra;
    std::unique_ptr<VassoioFinestra> vassoio;
};

TEST_F(ClickSullaNotifica, LaRigaESelezionataConLeSueGambeInVista) {
    struct Caso {
        const char* chiave;
        bool chiusa_a_mano;
        bool ridotta;
    };
    // Newest rows go on top: r39 is the first row, r0 the last.
    const Caso casi[] = {
        {"r25", false, false}, // just below the visible part
        {"r10", true, false},  // the user had closed it
        {"r0", false, true},   // the last row, window minimised
        {"r39", false, false}, // back to the top
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.chiave);
        const QModelIndex riga = item(c.chiave);
        QTreeView* albero = finestra->tabellone()->albero();
        ASSERT_GT(albero->model()->rowCount(riga), 0);
        if (c.chiusa_a_mano) {
            albero->collapse(riga);
        }
        if (c.ridotta) {
            finestra->showMinimized();
        }
        clicca(c.chiave);
        EXPECT_FALSE(finestra->isMinimized());
        EXPECT_EQ(albero->currentIndex(), riga);
        EXPECT_EQ(finestra->tabellone()->chiave_selezionata().value_or(""), c.chiave);
        EXPECT_TRUE(albero->isExpanded(riga));
        EXPECT_TRUE(con_le_gambe_in_vista(riga));
    }
}

TEST_F(ClickSullaNotifica, UnaRigaSparitaONascostaNonCambiaLaSelezione) {
    finestra->tabellone()->albero()->setCurrentIndex(item("r5"));
    finestra->tabellone()->nascondi_a_mano("r7");
    for (const std::string chiave : {"r7", "non_ce"}) {
        clicca(chiave);
        EXPECT_EQ(finestra->tabellone()->chiave_selezionata().value_or(""), "r5");
    }
}
