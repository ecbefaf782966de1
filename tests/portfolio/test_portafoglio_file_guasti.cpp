#include "base/campi_json.h"
#include "base/numeri.h"
#include "support/cartella_portafoglio_test.h"

#include <random>

using namespace quillmere;
using namespace quillmere::portfolio;

namespace {

// A document with accounts, sessions in several states, movements and non-ASCII text.
Documento documento_di_prova() {
    Documento d = documento_vuoto();
    regola_disponibile(d, "snai", 100, "manuale da Conti", "deposito");
    // Sessions sb0 and sb2 get settled with outcome 1 as the winner, while sb1 and sb3 stay open
    // with one leg placed and one waiting, so the text holds both kinds.
    for (int i = 0; i < 4; ++i) {
        const Documento sb = {{"id", "sb" + std::to_string(i)},
                              {"match", "Città Ñandú - Köln €"},
                              {"commence_time", "2026-08-09T18:00:00Z"},
                              {"gambe",
                               {{{"esito", "1"}, {"bookmaker", "snai"}, {"quota", 2.1}},
                                {{"esito", "2"}, {"bookmaker", "eurobet"}, {"quota", 2.0}}}}};
        const Documento s = segna_giocata(
            d,
            {.surebet = sb, .esito = "1", .bookmaker = "snai", .quota_giocata = 2.1, .stake = 10});
        if (i % 2 == 0) {
            liquida_sessione(d, s["id"].get<std::string>(), {"1"});
        }
    }
    // prova accepts a load without a copy only if the text holds this key.
    d["_sync_versione"] = 3;
    return d;
}

// What carica must keep from a file it can read: the accounts and movements as they are and
// every session (migration may fill ids and states).
void confronta_con_letto(const Documento& caricato, const Documento& letto) {
    // A section that is absent or of the wrong kind is skipped here, since there is nothing
    // comparable in it. A failed ASSERT leaves just this helper, not the test that called it.
    const auto conti = letto.find("conti");
    if (conti != letto.end() && conti->is_object()) {
        ASSERT_EQ(caricato["conti"].size(), conti->size());
        for (const auto& [chiave, conto] : conti->items()) {
            // An account stored as a bare amount becomes a record with that amount.
            if (const auto importo =
                    conto.is_object() ? std::nullopt : numero(conto, Lettura::anche_testo)) {
                EXPECT_EQ(caricato["conti"][chiave]["disponibile"],
                          quillmere::arrotonda(*importo, 2))
                    << chiave;
            } else {
                EXPECT_EQ(caricato["conti"][chiave], conto) << chiave;
            }
        }
    }
    const auto movimenti = letto.find("movimenti");
    if (movimenti != letto.end() && movimenti->is_array()) {
        EXPECT_EQ(caricato["movimenti"], *movimenti);
    }
    const auto it = letto.find("sessioni");
    if (it != letto.end() && it->is_array()) {
        EXPECT_EQ(caricato["sessioni"].size(), it->size());
    }
}

} // namespace

class FileGuastiTest : public CartellaPortafoglioTest {
protected:
    // Loads `contenuto`: either it is kept beside under another name, byte for byte, or what
    // loaded is what the file held.
    void prova(const std::string& contenuto) {
        for (const auto& f : altri_file()) {
            std::filesystem::remove(f);
        }
        scrivi(percorso_, contenuto);
        testing::internal::CaptureStdout();
        const Documento caricato = archivio_->carica();
        testing::internal::GetCapturedStdout();
        bool conservato = false;
        for (const auto& f : altri_file()) {
            conservato = conservato || leggi(f) == contenuto;
        }
        const Documento letto = Documento::parse(contenuto, nullptr, false);
        if (!conservato) {
            ASSERT_TRUE(letto.is_object() && letto.contains("_sync_versione"))
                << "perso senza copia: " << contenuto.substr(0, 200);
            confronta_con_letto(caricato, letto);
        }
        // Whatever loaded can be used and saved.
        Documento d = caricato;
        elenco_conti(d);
        riepilogo_conti(d);
        pnl_nel_periodo(d, std::nullopt, std::nullopt);
        sessioni_da_liquidare(d);
        csv_sessioni(d);
        csv_movimenti(d);
        archivio_->salva(d);
    }
};

TEST_F(FileGuastiTest, TroncatiEByteAlterati) {
    const std::string integro = testo_documento(documento_di_prova());
    std::mt19937 caso(2026);
    // Cuts start at 0, the empty file, and advance by 1 to 97 bytes. The intact text is never
    // reached, because the loop ends before its full length.
    for (std::size_t fine = 0; fine < integro.size(); fine += 1 + caso() % 97) {
        SCOPED_TRACE("troncato a " + std::to_string(fine));
        prova(integro.substr(0, fine));
    }
    const char alterazioni[] = {'\xff', '\xc3', '\x80', '\0', '"', '}', ']', ',', '5', 'n'};
    for (int i = 0; i < 150; ++i) {
        std::string guasto = integro;
        // In an assignment the right side is evaluated first, so the first number drawn picks the
        // new byte and the second its position. Some results still parse, for instance a digit
        // changed to 5, which is why prova allows both outcomes.
        guasto[caso() % guasto.size()] = alterazioni[caso() % sizeof alterazioni];
        SCOPED_TRACE("alterato " + std::to_string(i));
        prova(guasto);
    }
}

TEST_F(FileGuastiTest, RecordDiFormaSbagliata) {
    // Every list and map holding something of the wrong kind, fields of the wrong type (but
    // amounts: one stored as text makes the whole file refused, see below).
    const std::string contenuto =
        R"({"version": "x", "conti": {"snai": 5, "bet": "x", "sisal": null,
      "goldbet": {"disponibile": 12.5, "note": 7}},
      "sessioni": [null, 3, "s", [], {"id": 1}, {"id": "a", "gambe": "x", "stato": 5},
        {"id": "b", "surebet_id": "sb", "stato": "parziale", "match": null, "commence_time": 5,
         "gambe": [1, "g", null, {"id": "g1", "esito": 1, "stato": "piazzata", "stake": null,
                   "bookmaker": 7, "quota_giocata": {}},
                  {"id": "g2", "esito": "1", "stato": "piazzata", "stake": 4, "bookmaker": "snai",
                   "quota_giocata": 2, "segnata_il": 9}]},
        {"id": "c", "stato": "liquidata", "gambe": {"a": 1}, "pnl_realizzato": null,
         "liquidata_il": 12}],
      "movimenti": [null, 1, {"sessione_id": "b", "bookmaker": "snai", "importo": null},
                    {"sessione_id": "b", "bookmaker": 3, "importo": -4}],
      "_sync_versione": "12"})";
    prova(contenuto);
    Documento d = archivio_->carica();
    EXPECT_EQ(d["_sync_versione"], 12);
    EXPECT_EQ(d["sessioni"].size(), 8u);
    EXPECT_EQ(impegnato_per_book(d, "snai"), 4.0);
    EXPECT_EQ(snapshot_conto(d, "snai")["disponibile"], 5.0);
    EXPECT_EQ(snapshot_conto(d, "goldbet", false)["disponibile"], 12.5);

    const Documento sb = {{"id", "sb"}, {"gambe", {{{"esito", "1"}, {"bookmaker", "snai"}}}}};
    segna_giocata(
        d, {.surebet = sb, .esito = "1", .bookmaker = "snai", .quota_giocata = 2, .stake = 1});
    segna_non_fatta(d, {.surebet = sb, .esito = "2"});
    esiti_da_coprire_per_ancora(d, "sb", {"1", "2"});
    bookmaker_piazzati_per_esito(d, "sb");
    ultima_gamba_piazzata_dettaglio(d, "sb");
    liquida_sessione(d, "b", {"1"});
    annulla_liquidazione(d, "b");
    elimina_gamba(d, "b", "g1");
    EXPECT_THROW(modifica_gamba(d, "a", "x", {}), ErrorePortafoglio);
    EXPECT_EQ(annulla_liquidazione(d, "c")["stato"], "aperta");
    elimina_sessione(d, "b");
    archivio_->salva(d);

    // Records that are not objects stay where they were.
    const Documento riletto = archivio_->carica();
    EXPECT_EQ(riletto["sessioni"][0], nullptr);
    EXPECT_EQ(riletto["sessioni"][1], 3);
    EXPECT_EQ(riletto["sessioni"][2], "s");
    EXPECT_EQ(riletto["movimenti"][1], 1);
}
