// A refresh of the whole board remembers what the filters that no stake changes said of each
// row: after any mix of setting changes, budget changes and new messages the board must show
// exactly what a board built at once in the same state shows, after every step.
#include "board/ui/colonne.h"
#include "board/ui/tabellone_surebet.h"
#include "support/ui/banco_tabellone.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QTreeView>

using namespace quillmere;
using namespace quillmere::board;

namespace {

// Two legs at 2.0 and 2.2: no profit left once up to 7 € are rounded to whole euros, 2.67 % with
// 10 €, 4.76 % with 100 €.
json surebet(const std::string& id, const std::string& book_2 = "sisal") {
    json s = json::parse(R"({"sport": "Calcio - Serie A", "mercato": "1X2",
        "commence_time": "2030-01-01T20:00:00Z",
        "gambe": [{"esito": "1", "bookmaker": "snai", "quota": 2.0},
                  {"esito": "2", "quota": 2.2,
                   "alternative": [{"bookmaker": "goldbet", "quota": 2.1}]}]})");
    s["id"] = id;
    s["match"] = "Casa " + id + " vs Ospiti";
    s["gambe"][1]["bookmaker"] = book_2;
    return s;
}

// One step of a case: a message, or a setting that the board is then refreshed for.
struct Passo {
    json messaggio;
    std::string chiave;
    json valore;
};

Passo messaggio(json s) {
    return {std::move(s), {}, nullptr};
}
Passo impostazione(std::string chiave, json valore) {
    return {nullptr, std::move(chiave), std::move(valore)};
}

struct Banco : test::BancoTabellone {
    Banco()
        : BancoTabellone({.ora = 1'800'000'000.0}) {}

    void applica(const Passo& p) {
        if (p.messaggio.is_object()) {
            tabellone->_on_nuova_surebet(p.messaggio, QStringLiteral("1-0"), false);
            return;
        }
        config[p.chiave] = p.valore;
        tabellone->_ricalcola_e_rifiltra_tutto();
    }
};

// What the user sees of each row: shown or not, the stake cells, each sub-row's stake.
std::vector<std::string> vista(const Banco& b) {
    std::vector<std::string> righe;
    for (const auto& [chiave, r] : b.tabellone->righe()) {
        const test::Linea l = b.riga(chiave);
        std::string riga = chiave + (r.visibile ? " visibile" : " nascosta") +
                           (l.isHidden() ? " (nascosta nel albero)" : "") + " | " +
                           l.text(COL_PROFITTO).toStdString() + " | " +
                           l.text(COL_PUNTATA).toStdString();
        for (int g = 0; g < l.childCount(); ++g) {
            test::Linea gamba = l.child(g);
            riga += " | " + gamba.data(0, RUOLO_STAKE_GAMBA).toString().toStdString() + " " +
                    gamba.text(COL_PUNTATA).toStdString();
            for (int a = 0; a < gamba.childCount(); ++a) {
                riga += " / " + gamba.child(a).data(0, RUOLO_STAKE_GAMBA).toString().toStdString();
            }
        }
        righe.push_back(riga);
    }
    righe.push_back("visibili: " + std::to_string(b.tabellone->conteggio_visibili()));
    return righe;
}

struct Caso {
    const char* nome;
    std::vector<Passo> passi;
};

TEST(TabelloneRifiltro, DopoOgniSequenzaMostraQuelloDiUnTabelloneNuovo) {
    const std::vector<Caso> casi = {
        {"un bookmaker escluso e poi di nuovo ammesso, tra cambi di budget",
         {impostazione("bookmaker_esclusi", {"sisal"}), impostazione("budget", 137.0),
          impostazione("bookmaker_esclusi", json::array()), impostazione("budget", 60.0)}},
        {"una surebet passa a un bookmaker escluso, poi cambia il budget",
         {impostazione("bookmaker_esclusi", {"bwin"}), messaggio(surebet("s1", "bwin")),
          impostazione("budget", 137.0)}},
        {"una riga senza profitto passa a un bookmaker escluso, poi il budget la renderebbe "
         "profittevole",
         {impostazione("budget", 4.0), impostazione("bookmaker_esclusi", {"bwin"}),
          messaggio(surebet("s1", "bwin")), impostazione("budget", 10.0)}},
        {"una surebet lascia il bookmaker escluso mentre è senza profitto",
         {impostazione("bookmaker_esclusi", {"bwin"}), messaggio(surebet("s2", "bwin")),
          impostazione("budget", 4.0), messaggio(surebet("s2")), impostazione("budget", 100.0)}},
        {"la soglia minima di profitto e il budget",
         {impostazione("soglia_profitto_minimo_locale", 3.0), impostazione("budget", 10.0),
          impostazione("budget", 4.0), impostazione("soglia_profitto_minimo_locale", 0.0),
          impostazione("budget", 10.0)}},
        {"una soglia sopra il margine della surebet, poi sotto",
         {impostazione("soglia_profitto_minimo_locale", 5.0), impostazione("budget", 137.0),
          impostazione("soglia_profitto_minimo_locale", 4.5), impostazione("budget", 100.0)}},
    };
    for (const auto& caso : casi) {
        Banco passo_passo;
        std::vector<json> ultimi = {surebet("s0"), surebet("s1"), surebet("s2")};
        for (const json& s : ultimi) {
            passo_passo.tabellone->_on_nuova_surebet(s, QStringLiteral("1-0"), false);
        }
        for (std::size_t n = 0; n < caso.passi.size(); ++n) {
            const Passo& p = caso.passi[n];
            passo_passo.applica(p);
            for (json& s : ultimi) {
                if (p.messaggio.is_object() && s["id"] == p.messaggio["id"]) {
                    s = p.messaggio;
                }
            }
            Banco nuovo;
            nuovo.config = passo_passo.config;
            for (const json& s : ultimi) {
                nuovo.tabellone->_on_nuova_surebet(s, QStringLiteral("1-0"), false);
            }
            EXPECT_EQ(vista(passo_passo), vista(nuovo)) << caso.nome << ", passo " << n + 1;
        }
    }
}

// Rows whose plain split of the stakes already tells the filters' answer leave the search for
// better stakes to their first reader: whoever reads them without painting (a sort by profit or
// stake, the records, the detail panel) gets what a board drawn at the new budget has. The plain
// splits tie where the best stakes do not.
TEST(TabelloneRifiltro, ChiLeggeGliStakeSenzaDisegnareVedeQuelliMigliori) {
    enum class Lettura { ordina_profitto, ordina_puntata, record, dettaglio };
    struct Caso {
        const char* nome;
        Lettura lettura;
    };
    const Caso casi[] = {{"ordinata per profitto", Lettura::ordina_profitto},
                         {"ordinata per puntata", Lettura::ordina_puntata},
                         {"i record", Lettura::record},
                         {"il dettaglio della selezionata", Lettura::dettaglio}};
    const std::vector<std::pair<std::string, double>> quote = {
        {"a", 2.12}, {"b", 2.10}, {"c", 2.20}, {"d", 2.18}};
    // What the reader of the case gets from a board.
    const auto leggi = [&quote](TabelloneSurebet& t, Lettura lettura) {
        std::vector<std::string> letto;
        if (lettura == Lettura::ordina_profitto || lettura == Lettura::ordina_puntata) {
            t._ordina_per_colonna(lettura == Lettura::ordina_profitto ? COL_PROFITTO : COL_PUNTATA);
            const QAbstractItemModel* m = t.albero()->model();
            for (int i = 0; i < m->rowCount(); ++i) {
                letto.push_back(m->index(i, 0).data(RUOLO_ID_SUREBET).toString().toStdString());
            }
        } else if (lettura == Lettura::record) {
            for (const auto& [id, q2] : quote) {
                const RigaTabellone* r = t.record(id);
                letto.push_back(gambe_risultato(*r).dump() +
                                std::to_string(r->risultato->stake.profitto_reale_pct) +
                                (r->roi_ottimizzato ? " migliorato" : ""));
            }
        } else {
            t.imposta_chiave_selezionata("c");
            const std::optional<DatiDettaglio> d = t.dati_dettaglio_selezionata();
            letto.push_back(d ? d->risultato.dump() + (d->roi_ottimizzato ? " migliorato" : "")
                              : "nessun dettaglio");
        }
        return letto;
    };
    for (const Caso& caso : casi) {
        Banco cambiato;
        Banco nuovo;
        cambiato.config["budget"] = 137.0;
        for (Banco* b : {&cambiato, &nuovo}) {
            for (const auto& [id, q2] : quote) {
                json s = surebet(id);
                s["gambe"][1]["quota"] = q2;
                b->tabellone->_on_nuova_surebet(s, QStringLiteral("1-0"), false);
            }
        }
        cambiato.applica(impostazione("budget", 100.0));
        EXPECT_EQ(leggi(*cambiato.tabellone, caso.lettura), leggi(*nuovo.tabellone, caso.lettura))
            << caso.nome;
    }
}

// The rounding of a small budget decides alone whether these rows show: the cases above do
// cross that line.
TEST(TabelloneRifiltro, IlBudgetDecideDaSoloSeLeRigheSiVedono) {
    Banco b;
    b.tabellone->_on_nuova_surebet(surebet("s0"), QStringLiteral("1-0"), false);
    EXPECT_EQ(b.tabellone->conteggio_visibili(), 1);
    b.applica(impostazione("budget", 4.0));
    EXPECT_EQ(b.tabellone->conteggio_visibili(), 0);
    b.applica(impostazione("budget", 10.0));
    EXPECT_EQ(b.tabellone->conteggio_visibili(), 1);
    b.applica(impostazione("soglia_profitto_minimo_locale", 3.0));
    EXPECT_EQ(b.tabellone->conteggio_visibili(), 0);
    b.applica(impostazione("budget", 100.0));
    EXPECT_EQ(b.tabellone->conteggio_visibili(), 1);
}

} // namespace
