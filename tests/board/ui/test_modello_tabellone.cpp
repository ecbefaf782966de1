// The board's model and the proxy over it keep every promise of an item model through the whole
// life of the rows: creation, updates that add or drop sub-rows, at-risk, hiding, filters, sorts,
// budget changes and removals.
#include "board/ui/colonne.h"
#include "board/ui/filtro_tabellone.h"
#include "board/ui/modello_tabellone.h"
#include "board/ui/tabellone_surebet.h"
#include "support/ui/banco_tabellone.h"

#include <gtest/gtest.h>
#include <string>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QTreeView>

using namespace quillmere;
using namespace quillmere::board;

namespace {

json surebet(const std::string& id, double q1, int alternative) {
    json s = json::parse(R"({"sport": "Calcio - Serie A", "match": "Roma vs Lazio",
        "mercato": "1X2", "commence_time": "2030-01-01T20:00:00Z",
        "gambe": [{"esito": "1", "bookmaker": "snai", "url": "https://snai.example/e"},
                  {"esito": "2", "bookmaker": "sisal", "quota": 2.1}]})");
    s["id"] = id;
    s["gambe"][0]["quota"] = q1;
    json alts = json::array();
    const char* book[] = {"goldbet", "lottomatica", "betflag"};
    for (int i = 0; i < alternative; ++i) {
        alts.push_back({{"bookmaker", book[i]}, {"quota", q1 - 0.01 * i}});
    }
    s["gambe"][0]["alternative"] = std::move(alts);
    return s;
}

} // namespace

TEST(ModelloTabellone, ModelloEFiltroRispettanoIlContrattoDiUnModello) {
    test::BancoTabellone banco{{.config = {{"budget", 100.0}}, .ora = 1'000'000.0}};
    TabelloneSurebet& t = *banco.tabellone;
    const auto modo = QAbstractItemModelTester::FailureReportingMode::Fatal;
    QAbstractItemModelTester sul_modello(const_cast<ModelloTabellone*>(&t.modello()), modo);
    QAbstractItemModelTester sul_filtro(const_cast<FiltroTabellone*>(&t.filtro()), modo);
    t.albero()->resize(900, 400);
    t.albero()->show();

    for (int i = 0; i < 12; ++i) {
        t.accoda_messaggio(surebet("s" + std::to_string(i), 2.1 + 0.01 * i, i % 3), "1-0", false);
    }
    while (t.messaggi_in_coda() > 0) {
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(t.modello().rowCount(), 12);
    t._ordina_per_colonna(COL_PROFITTO);
    // Sub-rows grow and shrink; a row goes at risk, loses every leg, comes back.
    t._on_nuova_surebet(surebet("s1", 2.3, 3), "2-0", false);
    t._on_nuova_surebet(surebet("s2", 2.3, 0), "2-1", false);
    t._on_nuova_surebet(json{{"id", "s3"}, {"tipo", "a_rischio"}, {"gambe_tolte", nullptr}}, "2-2",
                        false);
    t._ordina_per_colonna(COL_PROFITTO);
    t._on_nuova_surebet(json{{"id", "s3"}, {"tipo", "rientro"}}, "2-3", false);
    t.nascondi_a_mano("s4");
    banco.config["soglia_profitto_minimo_locale"] = 9.0;
    t._ricalcola_e_rifiltra_tutto();
    banco.config["soglia_profitto_minimo_locale"] = 0.0;
    banco.config["budget"] = 37.0;
    t._ricalcola_e_rifiltra_tutto();
    t._ordina_per_colonna(COL_EVENTO_QUOTA);
    t._mostra_nascoste();
    for (int i = 0; i < 12; i += 2) {
        t._on_nuova_surebet(json{{"id", "s" + std::to_string(i)}, {"tipo", "rimozione"}}, "3-0",
                            false);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(t.modello().rowCount(), 6);
    EXPECT_EQ(t.filtro().rowCount(), 6);
    // Each shown row has its legs, and the alternatives under the first leg.
    const QModelIndex s1 = t.indice_vista("s1");
    ASSERT_TRUE(s1.isValid());
    EXPECT_EQ(t.filtro().rowCount(s1), 2);
    EXPECT_EQ(t.filtro().rowCount(t.filtro().index(0, 0, s1)), 3);
    EXPECT_EQ(t.chiave_di(t.filtro().index(0, 0, t.filtro().index(0, 0, s1))), "s1");
}
