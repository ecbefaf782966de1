#include "base/numeri.h"
#include "portfolio/vornic_portafoglio.h"
#include "support/surebet_prova.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace quillmere::portfolio;

namespace {

// Two ways on A and B, started at 18:00 UTC.
Documento surebet_due_vie(std::optional<std::string> id = "sb1") {
    return quillmere::test::surebet_prova({.id = std::move(id),
                                           .sport = "Calcio",
                                           .commence_time = "2026-08-09T18:00:00Z",
                                           .gambe = {{"1", "A", 2.1}, {"2", "B", 2.05}}});
}

// Call this for an account that already exists: on a const document, the JSON library does not
// define what a lookup of a missing key does.
double disponibile(const Documento& d, const char* book) {
    return d["conti"][book]["disponibile"].get<double>();
}

// Returns copies in document order, so back() is the latest movement of that type. A list taken
// earlier does not grow with the document and has to be fetched again after further operations.
std::vector<Documento> movimenti_di_tipo(const Documento& d, const char* tipo) {
    std::vector<Documento> r;
    for (const auto& m : d["movimenti"]) {
        if (m["tipo"] == tipo) {
            r.push_back(m);
        }
    }
    return r;
}

// A refusal with exactly this text, and the document left as it was.
void atteso_rifiuto(Documento& d, const std::string& messaggio,
                    const std::function<void(Documento&)>& operazione) {
    // The full copy catches a partial change, such as an account created or a movement added
    // before the check that refuses. An exception of another type is not caught here and fails the
    // test.
    const Documento prima = d;
    try {
        operazione(d);
        ADD_FAILURE() << "nessun rifiuto, atteso: " << messaggio;
    } catch (const ErrorePortafoglio& e) {
        EXPECT_EQ(e.what(), messaggio);
    }
    EXPECT_EQ(d, prima) << messaggio;
}

Documento segna(Documento& d, const Documento& sb, const char* esito, const char* book,
                double quota, double stake) {
    return segna_giocata(
        d,
        {.surebet = sb, .esito = esito, .bookmaker = book, .quota_giocata = quota, .stake = stake});
}

} // namespace

TEST(Conti, DepositiPrelieviERifiuti) {
    Documento d = documento_vuoto();
    const Documento snap = regola_disponibile(d, " snai ", 100, "manuale da Conti", "deposito");
    EXPECT_EQ(snap, Documento({{"bookmaker", "snai"},
                               {"disponibile", 100.0},
                               {"impegnato", 0.0},
                               {"saldo_contabile", 100.0},
                               {"note", ""}}));
    ASSERT_EQ(d["movimenti"].size(), 1u);
    const Documento& m = d["movimenti"][0];
    EXPECT_EQ(m["tipo"], "deposito");
    EXPECT_EQ(m["importo"], 100.0);
    EXPECT_TRUE(m["sessione_id"].is_null());
    EXPECT_FALSE(m.contains("gamba_id"));
    EXPECT_EQ(m["note"], "manuale da Conti");

    atteso_rifiuto(d, "disponibile insufficiente su SNAI (diventerebbe -0.01)",
                   [](Documento& x) { regola_disponibile(x, "snai", -100.01, "", "prelievo"); });
    regola_disponibile(d, "snai", -100, "", "prelievo");
    EXPECT_EQ(disponibile(d, "snai"), 0.0);
    EXPECT_TRUE(d["conti"]["snai"]["disponibile"].is_number_float());

    // A balance below zero after a mark: a deposit that leaves it negative is refused too.
    segna(d, surebet_due_vie(), "1", "snai", 2.0, 30);
    EXPECT_EQ(disponibile(d, "snai"), -30.0);
    atteso_rifiuto(d, "disponibile insufficiente su SNAI (diventerebbe -10.0)",
                   [](Documento& x) { regola_disponibile(x, "snai", 20, "", "deposito"); });
    regola_disponibile(d, "snai", 30, "", "deposito");
    EXPECT_EQ(disponibile(d, "snai"), 0.0);
    atteso_rifiuto(d, "bookmaker vuoto",
                   [](Documento& x) { regola_disponibile(x, "  ", 5, "", "deposito"); });
    atteso_rifiuto(d, "importo non valido", [](Documento& x) {
        regola_disponibile(x, "snai", std::nan(""), "", "deposito");
    });
}

// Amounts whose sum or size leaves the money range are refused before anything changes, and
// so is a mark whose stake would.
TEST(Conti, ImportiNonValidi) {
    Documento d = documento_vuoto();
    regola_disponibile(d, "snai", 1e12, "", "deposito");
    // The account already holds 1e12, so even 0.01 is refused because of the sum it would give.
    // Negative infinity must be reported as an invalid amount, not as an insufficient balance, so
    // the range check has to come before the balance check.
    for (const double importo :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 1e300,
          1e12 + 1, 0.01, 5e11 + 5e11}) {
        SCOPED_TRACE(importo);
        atteso_rifiuto(d, "importo non valido", [&](Documento& x) {
            regola_disponibile(x, "snai", importo, "", "deposito");
        });
    }
    Documento vuoto = documento_vuoto();
    regola_disponibile(vuoto, "snai", 1, "", "deposito");
    atteso_rifiuto(vuoto, "importo non valido",
                   [](Documento& x) { regola_disponibile(x, "snai", 1e13, "", "deposito"); });
    atteso_rifiuto(vuoto, "importo non valido",
                   [](Documento& x) { segna(x, surebet_due_vie(), "1", "snai", 2.0, 2e12); });
    // What is saved reads back as it was written: never null, never 0 for a huge amount.
    EXPECT_EQ(Documento::parse(testo_documento(d))["conti"]["snai"]["disponibile"], 1e12);
}

// A movement always equals the balance change: amounts are rounded to cents before they apply.
TEST(Conti, CentesimiMovimentoUgualeAlCambioDelSaldo) {
    Documento d = documento_vuoto();
    regola_disponibile(d, "A", 0.03, "", "deposito");
    // Half a cent rounds away from zero: -0.005 becomes -0.01, and 0.03 - 0.01 leaves 0.02. The
    // movement has to record the rounded amount, or the sum of the movements would drift from the
    // balance.
    regola_disponibile(d, "A", -0.005, "", "prelievo");
    EXPECT_EQ(d["movimenti"][1]["importo"], -0.01);
    EXPECT_EQ(disponibile(d, "A"), 0.02);

    std::mt19937 caso(7);
    std::uniform_int_distribution<int> millesimi(-9999, 20000);
    // Amounts run from -9.999 to 20.000 in thousandths, so most need rounding. The condition
    // leaves out withdrawals that would end at 0.01 or less; as rounding shifts an amount by at
    // most half a cent, those that pass cannot push the balance below zero and be refused.
    for (int i = 0; i < 2000; ++i) {
        const double importo = millesimi(caso) / 1000.0;
        if (disponibile(d, "A") + importo > 0.01) {
            regola_disponibile(d, "A", importo, "", "rettifica");
        }
    }
    double somma = 0.0;
    for (const auto& m : d["movimenti"]) {
        somma += m["importo"].get<double>();
    }
    // Adding up many binary fractions leaves a tiny error, so the sum is rounded once before the
    // exact comparison.
    EXPECT_EQ(quillmere::arrotonda(somma, 2), disponibile(d, "A"));
}

// An account stored as a bare amount reads as that amount in the summary, in a deposit and
// after a load.
TEST(Conti, ContoSalvatoComeValoreNudo) {
    for (const Documento& nudo : {Documento("12.5"), Documento(12.5)}) {
        Documento d = documento_vuoto();
        d["conti"]["A"] = nudo;
        EXPECT_EQ(riepilogo_conti(d)["disponibile"], 12.5);
        EXPECT_EQ(elenco_conti(d)[0]["disponibile"], 12.5);
        // Migration runs on a copy, so that d still holds the bare amount when the deposit below
        // meets it. The return value tells whether something changed: the second run finds nothing
        // left to do.
        Documento migrato = d;
        EXPECT_TRUE(_migra_documento(migrato));
        EXPECT_EQ(migrato["conti"]["A"]["disponibile"], 12.5);
        EXPECT_FALSE(_migra_documento(migrato));
        EXPECT_EQ(regola_disponibile(d, "A", 1, "", "deposito")["disponibile"], 13.5);
    }
}

// The refusals are read by a person: they name the bookmaker as the catalogue shows it, and a
// key the catalogue lacks as it is.
TEST(Conti, IRifiutiNominanoIlBookmakerColSuoNome) {
    Documento d = documento_vuoto();
    regola_disponibile(d, "n888sportit", 20, "", "deposito");
    regola_disponibile(d, "bwin", 1, "", "deposito");
    segna(d, surebet_due_vie("s1"), "1", "n888sportit", 2.0, 5);
    atteso_rifiuto(d, "disponibile insufficiente su Bwin (diventerebbe -1.0)",
                   [](Documento& x) { regola_disponibile(x, "bwin", -2, "", "prelievo"); });
    atteso_rifiuto(
        d, "disponibile insufficiente su 888sport (diventerebbe -0.5)",
        [](Documento& x) { regola_disponibile(x, "n888sportit", -15.5, "", "prelievo"); });
    atteso_rifiuto(
        d, "non posso eliminare 888sport: ci sono ancora 5.00 € impegnati su eventi non liquidati",
        [](Documento& x) { elimina_conto(x, "n888sportit"); });
    atteso_rifiuto(d, "conto Goldbet non presente",
                   [](Documento& x) { elimina_conto(x, "goldbet"); });
    atteso_rifiuto(d, "conto librosconosciuto non presente",
                   [](Documento& x) { elimina_conto(x, "librosconosciuto"); });
}

TEST(Conti, ImpegnatoElencoEliminazione) {
    Documento d = documento_vuoto();
    regola_disponibile(d, "zeta", 0.0, "", "rettifica");
    regola_disponibile(d, "alfa", 50, "", "deposito");
    // Only s1 and s2 stay committed on alfa: 0.01 + 10 = 10.01. The 7 staked on s3 comes back as
    // 14 at settlement, and the 3 staked on s4 returns when its leg is removed. The balance is 50
    // - 0.01 - 10 - 7 + 14 - 3 + 3 = 46.99, and with the committed 10.01 it makes a book balance
    // of 57.
    segna(d, surebet_due_vie("s1"), "1", "alfa", 2.0, 0.01);
    segna(d, surebet_due_vie("s2"), "1", "alfa", 2.0, 10);
    const Documento s3 = segna(d, surebet_due_vie("s3"), "1", "alfa", 2.0, 7);
    liquida_sessione(d, s3["id"].get<std::string>(), {"1"});
    const Documento s4 = segna(d, surebet_due_vie("s4"), "2", "alfa", 2.0, 3);
    elimina_gamba(d, s4["id"].get<std::string>(),
                  s4["gambe"][1]["id"].get<std::string>()); // now annullata
    EXPECT_EQ(impegnato_per_book(d, "alfa"), 10.01);

    const auto elenco = elenco_conti(d);
    ASSERT_EQ(elenco.size(), 2u);
    EXPECT_EQ(elenco[0]["bookmaker"], "alfa");
    EXPECT_EQ(elenco[1]["bookmaker"], "zeta");
    EXPECT_EQ(elenco[0]["disponibile"], 46.99);
    EXPECT_EQ(elenco[0]["saldo_contabile"], 57.0);
    const Documento tot = riepilogo_conti(d);
    EXPECT_EQ(tot["n_conti"], 2);
    EXPECT_EQ(tot["impegnato"], 10.01);

    const Documento prima = d;
    // With false the snapshot of an unknown account reads as zero and adds nothing to the
    // document. The default form, used next, creates the account.
    EXPECT_EQ(snapshot_conto(d, "nuovo", false)["disponibile"], 0.0);
    EXPECT_EQ(d, prima);
    snapshot_conto(d, "nuovo");
    EXPECT_TRUE(d["conti"].contains("nuovo"));

    atteso_rifiuto(d,
                   "non posso eliminare alfa: ci sono ancora 10.01 € impegnati su eventi non "
                   "liquidati",
                   [](Documento& x) { elimina_conto(x, "alfa"); });
    atteso_rifiuto(d, "conto assente non presente",
                   [](Documento& x) { elimina_conto(x, "assente"); });
    elimina_conto(d, "nuovo");
    EXPECT_FALSE(d["conti"].contains("nuovo"));
}

TEST(Sessioni, PrimaGiocataECopertura) {
    Documento d = documento_vuoto();
    const Documento sb = surebet_due_vie();
    // The first mark brings both legs of the surebet into the new session: the played one is
    // placed and its stake leaves the account, the other waits and moves no money.
    Documento s = segna(d, sb, "1", "A", 2.1, 50);
    ASSERT_EQ(s["gambe"].size(), 2u);
    EXPECT_EQ(s["stato"], "parziale");
    EXPECT_EQ(s["gambe"][0]["stato"], "piazzata");
    EXPECT_EQ(s["gambe"][0]["quota_alert"], 2.1);
    EXPECT_EQ(s["gambe"][1]["stato"], "in_attesa");
    EXPECT_EQ(s["match"], "Alfa - Beta");
    EXPECT_EQ(s["commence_time"], "2026-08-09T18:00:00Z");
    const auto puntate = movimenti_di_tipo(d, "puntata");
    ASSERT_EQ(puntate.size(), 1u);
    EXPECT_EQ(puntate[0]["importo"], -50.0);
    EXPECT_EQ(puntate[0]["note"], "Alfa - Beta [1]");
    EXPECT_EQ(puntate[0]["gamba_id"], s["gambe"][0]["id"]);
    EXPECT_EQ(puntate[0]["sessione_id"], s["id"]);
    EXPECT_EQ(esiti_da_coprire_per_ancora(d, "sb1"), InsiemeEsiti({"2"}));

    s = segna(d, sb, "2", "B", 2.05, 50);
    EXPECT_EQ(s["stato"], "completa");
    EXPECT_EQ(d["sessioni"].size(), 1u);
    EXPECT_TRUE(esiti_da_coprire_per_ancora(d, "sb1").empty());

    // The same outcome again on another bookmaker: a third leg; the other outcome needs cover.
    s = segna(d, sb, "1", "C", 2.2, 20);
    EXPECT_EQ(s["gambe"].size(), 3u);
    EXPECT_EQ(s["stato"], "completa");
    EXPECT_EQ(esiti_da_coprire_per_ancora(d, "sb1", {"1", "2", "X"}), InsiemeEsiti({"2", "X"}));
    EXPECT_EQ(conteggio_piazzate_per_esito(d, "sb1"),
              (std::map<std::string, int>{{"1", 2}, {"2", 1}}));
    // The outcome filter is trimmed, and the bookmakers come back in lower case, so compare
    // against "a" and not "A". The anchor details below keep the name as it was entered.
    const auto per_esito = bookmaker_piazzati_per_esito(d, "sb1", std::string_view(" 1 "));
    ASSERT_EQ(per_esito.size(), 1u);
    EXPECT_EQ(per_esito.at("1"), (std::set<std::string>{"a", "c"}));
    EXPECT_EQ(esiti_piazzati_per_surebet(d, "sb1"), InsiemeEsiti({"1", "2"}));
    const auto ancora = ultima_gamba_piazzata_dettaglio(d, "sb1");
    ASSERT_TRUE(ancora);
    EXPECT_EQ(*ancora,
              Documento({{"esito", "1"}, {"bookmaker", "C"}, {"stake", 20.0}, {"quota", 2.2}}));
    EXPECT_EQ(disponibile(d, "A"), -50.0); // no balance check when marking
}

TEST(Sessioni, SceltaDellaGambaEAncora) {
    Documento d = documento_vuoto();
    Documento sb = surebet_due_vie();
    sb["gambe"] = {{{"esito", "1"}, {"bookmaker", "A"}, {"quota", 2.0}},
                   {{"esito", "1"}, {"bookmaker", "B"}, {"quota", 2.0}},
                   {{"esito", "2"}, {"bookmaker", "D"}, {"quota", 2.0}}};
    // A waiting leg with the same outcome and the same bookmaker is preferred, so the second leg
    // is filled although the first one also has outcome 1.
    Documento s = segna(d, sb, "1", "B", 2.0, 5);
    EXPECT_EQ(s["gambe"][1]["stato"], "piazzata");
    EXPECT_EQ(s["gambe"][0]["stato"], "in_attesa");
    // No leg names C, so the remaining waiting leg with outcome 1 is used and its bookmaker
    // changes from A to C. The session keeps three legs.
    s = segna(d, sb, "1", "C", 2.0, 5);
    EXPECT_EQ(s["gambe"][0]["stato"], "piazzata");
    EXPECT_EQ(s["gambe"][0]["bookmaker"], "C");
    EXPECT_EQ(s["gambe"].size(), 3u);

    // Equal marking times: the later leg in the list is the anchor.
    for (auto& g : d["sessioni"][0]["gambe"]) {
        g["segnata_il"] = "2026-08-09T10:00:00+02:00";
    }
    EXPECT_EQ((*ultima_gamba_piazzata_dettaglio(d, "sb1"))["bookmaker"], "B");
    // One second more on the first leg is enough: the marking time decides, and the position in
    // the list counts only on a tie.
    d["sessioni"][0]["gambe"][0]["segnata_il"] = "2026-08-09T10:00:01+02:00";
    EXPECT_EQ((*ultima_gamba_piazzata_dettaglio(d, "sb1"))["bookmaker"], "C");

    // Not done on the other outcome: broken.
    s = segna_non_fatta(d, {.surebet = sb, .esito = "2", .bookmaker = std::string("D")});
    EXPECT_EQ(s["stato"], "spezzata");
    EXPECT_EQ(s["gambe"][2]["stato"], "non_fatta");
}

TEST(Sessioni, RifiutiENuoveSessioni) {
    Documento d = documento_vuoto();
    const Documento sb = surebet_due_vie();
    // These refusals run on an empty document, so a session opened before the stake, odds or
    // bookmaker check would show up as a difference.
    atteso_rifiuto(d, "stake deve essere > 0",
                   [&](Documento& x) { segna(x, sb, "1", "A", 2.0, 0); });
    atteso_rifiuto(d, "stake deve essere > 0",
                   [&](Documento& x) { segna(x, sb, "1", "A", 2.0, std::nan("")); });
    atteso_rifiuto(d, "quota non valida", [&](Documento& x) { segna(x, sb, "1", "A", 1.0, 5); });
    atteso_rifiuto(d, "bookmaker vuoto", [&](Documento& x) { segna(x, sb, "1", " ", 2.0, 5); });

    // Without an id every mark opens a session; after settlement a new one is opened.
    const Documento senza_id = surebet_due_vie(std::nullopt);
    segna(d, senza_id, "1", "A", 2.0, 5);
    segna(d, senza_id, "2", "B", 2.0, 5);
    EXPECT_EQ(d["sessioni"].size(), 2u);
    EXPECT_NE(d["sessioni"][0]["surebet_id"], d["sessioni"][1]["surebet_id"]);
    // A third session opens here, after the two without an id. Once it is settled, a mark with the
    // same surebet id no longer joins it, which makes four.
    const Documento s = segna(d, sb, "1", "A", 2.0, 5);
    liquida_sessione(d, s["id"].get<std::string>(), {"1"});
    const Documento nuova = segna(d, sb, "2", "B", 2.0, 5);
    EXPECT_NE(nuova["id"], s["id"]);
    EXPECT_EQ(d["sessioni"].size(), 4u);
}

TEST(Sessioni, CorrezioneERimozioneDiGambe) {
    Documento d = documento_vuoto();
    const Documento sb = surebet_due_vie();
    Documento s = segna(d, sb, "1", "A", 2.1, 10);
    const std::string sid = s["id"];
    const std::string gid = s["gambe"][0]["id"];
    // A correction is booked as two movements: the old stake of 10 goes back to A and the new
    // stake of 12 is taken from B. The odds were not given, so they keep their value.
    s = modifica_gamba(d, sid, gid, {.bookmaker = std::string("B"), .stake = 12});
    EXPECT_EQ(disponibile(d, "A"), 0.0);
    EXPECT_EQ(disponibile(d, "B"), -12.0);
    auto correzioni = movimenti_di_tipo(d, "correzione");
    ASSERT_EQ(correzioni.size(), 2u);
    EXPECT_EQ(correzioni[0]["importo"], 10.0);
    EXPECT_EQ(correzioni[0]["bookmaker"], "A");
    EXPECT_EQ(correzioni[0]["note"], "Alfa - Beta [1] correzione: annullata puntata precedente");
    EXPECT_EQ(correzioni[1]["importo"], -12.0);
    EXPECT_EQ(correzioni[1]["note"], "Alfa - Beta [1] correzione: nuova puntata");
    EXPECT_EQ(s["gambe"][0]["quota_giocata"], 2.1);
    EXPECT_TRUE(s["gambe"][0].contains("modificata_il"));
    // Passing no changes still books the pair, +12 and -12, so the movement list grows by two
    // while the balance stays the same.
    modifica_gamba(d, sid, gid, {});
    correzioni = movimenti_di_tipo(d, "correzione");
    ASSERT_EQ(correzioni.size(), 4u);
    EXPECT_EQ(correzioni[2]["importo"], 12.0);
    EXPECT_EQ(correzioni[3]["importo"], -12.0);
    EXPECT_EQ(disponibile(d, "B"), -12.0);

    const std::string gid2 = s["gambe"][1]["id"];
    atteso_rifiuto(d, "sessione non trovata",
                   [&](Documento& x) { modifica_gamba(x, "nessuna", gid, {}); });
    atteso_rifiuto(d, "gamba non trovata",
                   [&](Documento& x) { modifica_gamba(x, sid, "nessuna", {}); });
    atteso_rifiuto(d, "questa gamba non risulta ancora piazzata: usa \"Segna giocata\"",
                   [&](Documento& x) { modifica_gamba(x, sid, gid2, {}); });
    atteso_rifiuto(d, "stake deve essere > 0",
                   [&](Documento& x) { modifica_gamba(x, sid, gid, {.stake = -1}); });
    atteso_rifiuto(d, "quota non valida",
                   [&](Documento& x) { modifica_gamba(x, sid, gid, {.quota_giocata = 1.0}); });

    // Removing the only placed leg leaves `annullata`; removing every leg leaves `aperta`.
    s = elimina_gamba(d, sid, gid);
    EXPECT_EQ(s["stato"], "annullata");
    EXPECT_EQ(disponibile(d, "B"), 0.0);
    EXPECT_EQ(movimenti_di_tipo(d, "correzione").back()["note"],
              "Alfa - Beta [1] gamba rimossa dal registro");
    const auto n_movimenti = d["movimenti"].size();
    s = elimina_gamba(d, sid, gid2);
    EXPECT_EQ(s["stato"], "aperta");
    EXPECT_EQ(d["movimenti"].size(), n_movimenti); // a pending leg moves no money
}

TEST(Sessioni, RimozioneDaSessioneLiquidata) {
    Documento d = documento_vuoto();
    Documento sb = surebet_due_vie();
    sb["gambe"].push_back({{"esito", "X"}, {"bookmaker", "C"}, {"quota", 3.0}});
    Documento s = segna(d, sb, "1", "A", 2.10, 10);
    segna(d, sb, "2", "B", 2.0, 10);
    segna(d, sb, "X", "C", 3.0, 10);
    const std::string sid = s["id"];
    // The fourth argument holds the refunded outcomes. A ends at -10 + 21 = 11, B has lost its 10
    // and C has its stake back.
    s = liquida_sessione(d, sid, {"1"}, nullptr, {"X"});
    EXPECT_EQ(s["pnl_realizzato"], 1.0); // +11 - 10, X refunded
    // A settled session refuses edits but still accepts the removal of a leg, as the steps below
    // show.
    atteso_rifiuto(
        d,
        "sessione gia' liquidata: per correggere un doppione usa \"Rimuovi gamba\" "
        "invece di modificarla",
        [&](Documento& x) { modifica_gamba(x, sid, s["gambe"][0]["id"].get<std::string>(), {}); });

    const double a_prima = disponibile(d, "A");
    // Removing a leg takes back its net effect, not just the stake: 21 - 10 = 11 leaves A, and the
    // session's profit falls from 1 to -10.
    s = elimina_gamba(d, sid, s["gambe"][0]["id"].get<std::string>()); // won, 10 at 2.10
    EXPECT_EQ(disponibile(d, "A"), a_prima - 11.0);
    EXPECT_EQ(s["pnl_realizzato"], -10.0);
    EXPECT_EQ(movimenti_di_tipo(d, "correzione").back()["importo"], -11.0);
    EXPECT_EQ(s["stato"], "liquidata");

    const double c_prima = disponibile(d, "C");
    // The list has moved up after the first removal, so the refunded leg is now at index 1; s must
    // be reassigned each time for these indexes to hold. Its net effect is zero, yet a movement of
    // 0.0 is still written as a trace of the removal.
    s = elimina_gamba(d, sid, s["gambe"][1]["id"].get<std::string>()); // refunded
    EXPECT_EQ(disponibile(d, "C"), c_prima);
    EXPECT_EQ(movimenti_di_tipo(d, "correzione").back()["importo"], 0.0);
    EXPECT_TRUE(movimenti_di_tipo(d, "correzione").back()["importo"].is_number_float());
    EXPECT_EQ(s["pnl_realizzato"], -10.0);

    // The lost leg had cost 10, so its removal gives 10 back to B and brings the profit from -10
    // to 0.
    s = elimina_gamba(d, sid, s["gambe"][0]["id"].get<std::string>()); // lost
    EXPECT_EQ(s["pnl_realizzato"], 0.0);
    EXPECT_EQ(disponibile(d, "B"), 0.0);
}

TEST(Liquidazione, EsempioDueVieAlCentesimo) {
    Documento d = documento_vuoto();
    regola_disponibile(d, "A", 200, "", "deposito");
    regola_disponibile(d, "B", 200, "", "deposito");
    const Documento sb = surebet_due_vie();
    Documento s = segna(d, sb, "1", "A", 2.10, 50);
    segna(d, sb, "2", "B", 2.05, 50);
    const std::string sid = s["id"];
    EXPECT_EQ(disponibile(d, "A"), 150.0);
    EXPECT_EQ(disponibile(d, "B"), 150.0);

    const Documento risultato = {
        {"fonte", "manuale"}, {"home_goals", 2}, {"away_goals", 0}, {"note", ""}};
    // The winner pays 50 x 2.10 = 105, stake included, so A goes from 150 to 255. The profit is
    // 105 less both stakes: 105 - 100 = 5.
    s = liquida_sessione(d, sid, {"1"}, risultato);
    EXPECT_EQ(disponibile(d, "A"), 255.0);
    EXPECT_EQ(disponibile(d, "B"), 150.0);
    EXPECT_EQ(s["pnl_realizzato"], 5.0);
    EXPECT_EQ(s["stato"], "liquidata");
    EXPECT_EQ(s["risultato_match"], risultato);
    EXPECT_EQ(s["gambe"][0]["vinta"], true);
    EXPECT_EQ(s["gambe"][1]["vinta"], false);
    EXPECT_EQ(s["gambe"][1]["rimborsata"], false);
    const auto vincite = movimenti_di_tipo(d, "vincita");
    ASSERT_EQ(vincite.size(), 1u);
    EXPECT_EQ(vincite[0]["importo"], 105.0);
    EXPECT_EQ(vincite[0]["note"], "Alfa - Beta [1] vincente");
    EXPECT_EQ(impegnato_per_book(d, "A"), 0.0);
    const Documento dopo = d;
    // The second call names another winner on purpose: a settled session is returned as it stands,
    // without new movements. To change the outcome it has to be reopened first.
    EXPECT_EQ(liquida_sessione(d, sid, {"2"}), s); // settling twice changes nothing
    EXPECT_EQ(d, dopo);

    // Reopening takes back the winnings but not the stakes: A returns to 150, not 200, and both
    // bets of 50 count as committed again. The state is worked out anew from the legs, which are
    // both placed.
    s = annulla_liquidazione(d, sid);
    EXPECT_EQ(disponibile(d, "A"), 150.0);
    const auto storni = movimenti_di_tipo(d, "storno_liquidazione");
    ASSERT_EQ(storni.size(), 1u);
    EXPECT_EQ(storni[0]["importo"], -105.0);
    EXPECT_EQ(storni[0]["note"], "Alfa - Beta [1] storno vincita (riapertura)");
    EXPECT_EQ(s["pnl_realizzato"], 0.0);
    EXPECT_EQ(s["stato"], "completa");
    EXPECT_TRUE(s["liquidata_il"].is_null());
    EXPECT_TRUE(s["risultato_match"].is_null());
    EXPECT_EQ(impegnato_per_book(d, "A") + impegnato_per_book(d, "B"), 100.0);
    atteso_rifiuto(d, "sessione non liquidata",
                   [&](Documento& x) { annulla_liquidazione(x, sid); });

    // Deleting a session differs from removing a leg: its movements disappear from the list
    // instead of being balanced by a correction. Of six movements, the two stakes, the win and its
    // reversal go, and the balances return to the deposits alone. The id is trimmed before the
    // search.
    const Documento rimossa = elimina_sessione(d, " " + sid + " ");
    EXPECT_EQ(rimossa["id"], sid);
    EXPECT_EQ(disponibile(d, "A"), 200.0);
    EXPECT_EQ(disponibile(d, "B"), 200.0);
    EXPECT_TRUE(d["sessioni"].empty());
    EXPECT_EQ(d["movimenti"].size(), 2u); // the two deposits
    atteso_rifiuto(d, "sessione_id vuoto", [](Documento& x) { elimina_sessione(x, "  "); });
    atteso_rifiuto(d, "sessione non trovata", [&](Documento& x) { elimina_sessione(x, sid); });
    atteso_rifiuto(d, "sessione non trovata", [&](Documento& x) { liquida_sessione(x, sid, {}); });
}

TEST(Liquidazione, RimborsiEEtichette) {
    Documento d = documento_vuoto();
    const Documento sb = surebet_due_vie();
    Documento s = segna(d, sb, "1", "A", 2.10, 50);
    segna(d, sb, "2", "B", 2.05, 50);
    const std::string sid = s["id"];
    // Outcome 1 is listed both as winner and as refunded, and the refund prevails: the stake of 50
    // comes back without winnings and vinta stays null. The other leg is lost, hence a profit of
    // -50.
    s = liquida_sessione(d, sid, {"1"}, nullptr, {"1"});
    EXPECT_EQ(s["gambe"][0]["rimborsata"], true);
    EXPECT_TRUE(s["gambe"][0]["vinta"].is_null());
    EXPECT_EQ(movimenti_di_tipo(d, "rimborso").at(0)["importo"], 50.0);
    EXPECT_EQ(movimenti_di_tipo(d, "rimborso").at(0)["note"], "Alfa - Beta [1] rimborsata (void)");
    EXPECT_EQ(s["pnl_realizzato"], -50.0);
    s = annulla_liquidazione(d, sid);
    EXPECT_EQ(movimenti_di_tipo(d, "storno_liquidazione").at(0)["note"],
              "Alfa - Beta [1] storno rimborso (riapertura)");
    EXPECT_EQ(s["gambe"][0]["rimborsata"], false);
    s = liquida_sessione(d, sid, {}, nullptr, {"1", "2"});
    EXPECT_EQ(s["pnl_realizzato"], 0.0);
    EXPECT_EQ(disponibile(d, "A"), 0.0);
    EXPECT_EQ(disponibile(d, "B"), 0.0);

    // The sets carry the legs' own labels: "Over" does not win with "O".
    Documento sb2 = surebet_due_vie("sb2");
    sb2["gambe"] = {{{"esito", "Over"}, {"bookmaker", "A"}, {"quota", 2.0}}};
    s = segna(d, sb2, "Over", "A", 2.0, 10);
    // The labels are compared whole, so no leg matches and the full stake of 10 is lost. A caller
    // has to pass the label exactly as the leg carries it.
    s = liquida_sessione(d, s["id"].get<std::string>(), {"O"});
    EXPECT_EQ(s["pnl_realizzato"], -10.0);
}

TEST(Liquidazione, SessioniDovuteEPnlDelPeriodo) {
    using namespace std::chrono;
    Documento d = documento_vuoto();
    const auto inizio =
        quillmere::base::istante_da_iso("2026-08-09T18:00:00Z", quillmere::base::SenzaOffset::utc)
            .value();
    Documento sb = surebet_due_vie("a");
    segna(d, sb, "1", "A", 2.0, 5);
    sb = surebet_due_vie("b");
    sb.erase("commence_time");
    segna(d, sb, "1", "A", 2.0, 5);
    sb = surebet_due_vie("c");
    sb["commence_time"] = "2026-08-09T18:00:00"; // no offset: UTC
    segna(d, sb, "1", "A", 2.0, 5);
    sb = surebet_due_vie("d");
    sb["commence_time"] = "non una data";
    segna(d, sb, "1", "A", 2.0, 5);
    apri_o_aggiorna_sessione(d, surebet_due_vie("e")); // no placed leg: never due

    auto dovute = [&](Istante ora) {
        std::vector<std::string> ids;
        for (const auto& s : sessioni_da_liquidare(d, ora)) {
            ids.push_back(s["surebet_id"]);
        }
        return ids;
    };
    // A session falls due two hours after its start, the exact instant included. One minute
    // earlier a and c are still left out, while b and d, with a missing or unreadable start, are
    // due whatever the time.
    EXPECT_EQ(dovute(inizio + hours(1) + minutes(59)), (std::vector<std::string>{"b", "d"}));
    EXPECT_EQ(dovute(inizio + hours(2)), (std::vector<std::string>{"a", "b", "c", "d"}));

    // P&L by settlement time, bounds inclusive; open sessions counted whatever their dates.
    auto& sessioni = d["sessioni"];
    liquida_sessione(d, sessioni[0]["id"].get<std::string>(), {"1"});
    sessioni[0]["creata_il"] = "2026-07-01T10:00:00+02:00";
    // This is exactly the upper bound used below, so a counts with its +5 although it was created
    // in July. Session b is settled one second later and falls outside.
    sessioni[0]["liquidata_il"] = "2026-08-31T23:59:59+02:00";
    segna_non_fatta(d, {.surebet = surebet_due_vie("b"), .esito = "2"});
    liquida_sessione(d, sessioni[1]["id"].get<std::string>(), {});
    sessioni[1]["liquidata_il"] = "2026-09-01T00:00:00+02:00";
    liquida_sessione(d, sessioni[2]["id"].get<std::string>(), {});
    // Without a settlement time the creation time takes its place, which puts c inside August.
    sessioni[2]["liquidata_il"] = nullptr;
    sessioni[2]["creata_il"] = "2026-08-15T12:00:00Z";
    sessioni[3]["creata_il"] = "2020-01-01T00:00:00+01:00";

    const auto da = quillmere::base::istante_da_iso("2026-08-01T00:00:00+02:00",
                                                    quillmere::base::SenzaOffset::utc);
    const auto a = quillmere::base::istante_da_iso("2026-08-31T23:59:59+02:00",
                                                   quillmere::base::SenzaOffset::utc);
    // August holds a with +5 and c with -5, so the profit is 0 over two sessions. The open ones
    // are d and e, and d counts despite its creation date in 2020. With no bounds, b adds another
    // -5 and is the one broken session.
    Documento pnl = pnl_nel_periodo(d, da, a);
    EXPECT_EQ(pnl, Documento({{"pnl", 0.0},
                              {"sessioni_liquidate", 2},
                              {"sessioni_spezzate_nel_pnl", 0},
                              {"sessioni_aperte", 2}}));
    pnl = pnl_nel_periodo(d, std::nullopt, std::nullopt);
    EXPECT_EQ(pnl["pnl"], -5.0);
    EXPECT_EQ(pnl["sessioni_liquidate"], 3);
    EXPECT_EQ(pnl["sessioni_spezzate_nel_pnl"], 1);
}

TEST(Commissione, LaGambaVintaRendeLaVincitaNettaInOgniPassaggio) {
    struct Caso {
        double quota;
        double stake;
        double commissione; // 0: the leg is recorded as it always was
        double ritorno;     // round2(stake x (1 + (q - 1)(1 - c))), by hand
    };
    const Caso casi[] = {
        {2.10, 50.0, 5.0, 102.25}, {2.10, 50.0, 0.0, 105.0},
        {3.00, 33.33, 2.0, 98.66}, // 33.33 x 2.96 = 98.6568
        {1.85, 10.0, 6.5, 17.95},  // 10 x 1.79475 = 17.9475, binary value below the tie
        {2.05, 0.01, 5.0, 0.02},   // 0.019975
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.commissione);
        SCOPED_TRACE(c.quota);
        Documento d = documento_vuoto();
        const Documento sb = surebet_due_vie();
        Documento s = segna_giocata(d, {.surebet = sb,
                                        .esito = "1",
                                        .bookmaker = "A",
                                        .quota_giocata = c.quota,
                                        .stake = c.stake,
                                        .commissione = c.commissione});
        const Documento& gamba = s["gambe"][0];
        EXPECT_EQ(gamba.contains("commissione"), c.commissione > 0.0);
        EXPECT_EQ(ritorno_gamba_vinta(gamba), c.ritorno);
        const std::string sid = s["id"];
        const double prima = disponibile(d, "A");

        s = liquida_sessione(d, sid, {"1"});
        EXPECT_EQ(disponibile(d, "A"), quillmere::arrotonda(prima + c.ritorno, 2));
        EXPECT_EQ(movimenti_di_tipo(d, "vincita").back()["importo"], c.ritorno);
        EXPECT_EQ(s["pnl_realizzato"], quillmere::arrotonda(c.ritorno - c.stake, 2));
        EXPECT_NEAR(pnl_gamba(s["gambe"][0]), c.ritorno - c.stake, 1e-9);

        annulla_liquidazione(d, sid);
        EXPECT_EQ(movimenti_di_tipo(d, "storno_liquidazione").back()["importo"], -c.ritorno);
        EXPECT_EQ(disponibile(d, "A"), prima);

        // Removing the won leg takes back exactly what its win credited.
        s = liquida_sessione(d, sid, {"1"});
        elimina_gamba(d, sid, s["gambe"][0]["id"].get<std::string>());
        EXPECT_EQ(disponibile(d, "A"), quillmere::arrotonda(prima + c.stake, 2));
        EXPECT_EQ(d["sessioni"][0]["pnl_realizzato"], 0.0);
    }
}

TEST(Commissione, UnaGambaSenzaChiaveComeNeiFileDiPrima) {
    // The same leg with the key absent, at 0 and written by an older build settles alike.
    Documento d = documento_vuoto();
    const Documento sb = surebet_due_vie();
    const Documento s = segna(d, sb, "1", "A", 2.1, 50);
    Documento gamba = s["gambe"][0];
    EXPECT_FALSE(gamba.contains("commissione"));
    EXPECT_EQ(ritorno_gamba_vinta(gamba), quillmere::arrotonda(50 * 2.1, 2));
    gamba["commissione"] = 0.0;
    EXPECT_EQ(ritorno_gamba_vinta(gamba), quillmere::arrotonda(50 * 2.1, 2));
    gamba["commissione"] = "5";
    EXPECT_EQ(ritorno_gamba_vinta(gamba), 102.25) << "numbers stored as text are read as numbers";
    gamba["quota_giocata"] = 1.0;
    EXPECT_EQ(ritorno_gamba_vinta(gamba), 0.0);
}

TEST(Conti, StatoPuntataMassimaENotaDelConto) {
    Documento d = documento_vuoto();
    regola_disponibile(d, "snai", 50, "manuale da Conti", "deposito");
    EXPECT_EQ(stato_conto(d["conti"]["snai"]), "attivo") << "older files carry no status";
    imposta_dettagli_conto(d, "snai",
                           {.stato = "limitato", .puntata_massima = 40.004, .note = "x"});
    EXPECT_EQ(d["conti"]["snai"]["stato"], "limitato");
    EXPECT_EQ(d["conti"]["snai"]["puntata_massima"], 40.0);
    EXPECT_EQ(d["conti"]["snai"]["note"], "x");
    EXPECT_EQ(disponibile(d, "snai"), 50.0);
    imposta_dettagli_conto(d, "snai", {.stato = "chiuso", .puntata_massima = 0.0, .note = ""});
    EXPECT_FALSE(d["conti"]["snai"].contains("puntata_massima"));
    atteso_rifiuto(d, "stato non valido",
                   [](Documento& x) { imposta_dettagli_conto(x, "snai", {.stato = "sospeso"}); });
    atteso_rifiuto(d, "importo non valido", [](Documento& x) {
        imposta_dettagli_conto(x, "snai", {.puntata_massima = -5.0});
    });
}

TEST(Conti, TrasferimentoUnPrelievoEUnDepositoConLoStessoRiferimentoONessuno) {
    Documento d = documento_vuoto();
    regola_disponibile(d, "snai", 100, "manuale da Conti", "deposito");
    const std::string rif = trasferisci(d, "snai", " sisal ", 30.004);
    EXPECT_EQ(disponibile(d, "snai"), 70.0);
    EXPECT_EQ(disponibile(d, "sisal"), 30.0);
    const Documento& m = d["movimenti"];
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[1]["tipo"], "prelievo");
    EXPECT_EQ(m[1]["importo"], -30.0);
    EXPECT_EQ(m[2]["tipo"], "deposito");
    EXPECT_EQ(m[2]["importo"], 30.0);
    EXPECT_EQ(m[1]["riferimento"], rif);
    EXPECT_EQ(m[2]["riferimento"], rif);
    EXPECT_EQ(rif.size(), 12u);
    atteso_rifiuto(d, "disponibile insufficiente su SNAI (diventerebbe -0.01)",
                   [](Documento& x) { trasferisci(x, "snai", "sisal", 70.01); });
    atteso_rifiuto(d, "scegli due bookmaker diversi",
                   [](Documento& x) { trasferisci(x, "snai", "snai ", 1); });
    atteso_rifiuto(d, "importo non valido", [](Documento& x) { trasferisci(x, "snai", "b", 0); });
    // The deposit refused after the withdrawal went through: neither stays.
    d["conti"]["sisal"]["disponibile"] = IMPORTO_MASSIMO;
    atteso_rifiuto(d, "importo non valido",
                   [](Documento& x) { trasferisci(x, "snai", "sisal", 10); });
}
