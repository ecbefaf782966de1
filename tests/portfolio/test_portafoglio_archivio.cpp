#include "support/cartella_portafoglio_test.h"
#include "support/surebet_prova.h"

#include <chrono>
#include <fstream>
#include <future>
#include <limits>
#include <regex>
#include <thread>

#include <QProcess>

using namespace quillmere::portfolio;

namespace {

// A file as the account's other devices write it: key order, 2-space indent, non-ASCII as is,
// amounts as floating-point numbers.
const std::string FILE_DI_UN_ALTRO_DISPOSITIVO = R"({
  "version": 1,
  "conti": {
    "snai": {
      "disponibile": 0.0,
      "note": "Città € \"prima\"\nseconda",
      "aggiornato_il": "2026-08-09T21:05:33+02:00"
    },
    "bet365": {
      "disponibile": 1234.56,
      "note": "",
      "aggiornato_il": "2026-08-09T21:05:33+02:00"
    }
  },
  "sessioni": [
    {
      "id": "0123456789ab",
      "surebet_id": "sb1",
      "match": "Ñandú FC - Köln",
      "sport": "Calcio",
      "mercato": "1X2",
      "mercato_etichetta": "Esito finale",
      "commence_time": "2026-08-09T18:00:00Z",
      "stato": "liquidata",
      "creata_il": "2026-08-09T17:00:00+02:00",
      "liquidata_il": "2026-08-09T21:05:33+02:00",
      "risultato_match": {
        "fonte": "manuale",
        "home_goals": 2,
        "away_goals": 1,
        "note": ""
      },
      "pnl_realizzato": -0.1,
      "gambe": [
        {
          "id": "aaaaaaaaaaaa",
          "esito": "1",
          "bookmaker": "snai",
          "quota_alert": 2.1,
          "quota_giocata": 2.105,
          "stake": 12.34,
          "stato": "piazzata",
          "segnata_il": "2026-08-09T17:00:00+02:00",
          "vinta": true,
          "rimborsata": false
        }
      ]
    }
  ],
  "movimenti": [],
  "_sync_versione": 7
})";

// Runs f and returns what it printed. gtest allows one stdout capturer at a time and this one ends
// only at GetCapturedStdout, so f must neither start a capture of its own nor throw.
std::string stdout_di(const std::function<void()>& f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

} // namespace

using ArchivioTest = CartellaPortafoglioTest;

TEST_F(ArchivioTest, SenzaFileDocumentoVuotoENessunFileCreato) {
    const Documento d = archivio_->carica();
    EXPECT_EQ(d, documento_vuoto());
    EXPECT_EQ(d.dump(),
              R"({"version":1,"conti":{},"sessioni":[],"movimenti":[],"_sync_versione":0})");
    EXPECT_TRUE(std::filesystem::is_empty(cartella_));
}

TEST_F(ArchivioTest, IlFileDiUnAltroDispositivoRestaUgualeByteperByte) {
    scrivi(percorso_, FILE_DI_UN_ALTRO_DISPOSITIVO);
    const Documento d = archivio_->carica();
    EXPECT_EQ(d["_sync_versione"], 7);
    archivio_->salva(d);
    EXPECT_EQ(leggi(percorso_), FILE_DI_UN_ALTRO_DISPOSITIVO);
    EXPECT_FALSE(std::filesystem::exists(cartella_ / "vornic_portafoglio_lab.tmp"));
}

// The keys of commission, account status, maximum stake and transfer reference come back from
// the file as written, through the migration of a load, and a document without them loads as
// it always did.
TEST_F(ArchivioTest, LeChiaviDiCommissioneStatoMassimoERiferimentoRestano) {
    Documento d = documento_vuoto();
    regola_disponibile(d, "snai", 100, "manuale da Conti", "deposito");
    imposta_dettagli_conto(d, "snai", {.stato = "limitato", .puntata_massima = 40.0, .note = "n"});
    trasferisci(d, "snai", "sisal", 30);
    segna_giocata(d, {.surebet = quillmere::test::surebet_prova(),
                      .esito = "1",
                      .bookmaker = "betfair",
                      .quota_giocata = 2.1,
                      .stake = 10,
                      .commissione = 4.5});
    // An older file: the leg written without an id makes the load migrate and write back.
    d["sessioni"][0]["gambe"][0].erase("id");
    archivio_->salva(d);
    const Documento letto = archivio_->carica();
    EXPECT_EQ(letto["conti"]["snai"]["stato"], "limitato");
    EXPECT_EQ(letto["conti"]["snai"]["puntata_massima"], 40.0);
    EXPECT_EQ(letto["sessioni"][0]["gambe"][0]["commissione"], 4.5);
    EXPECT_EQ(letto["movimenti"][1]["riferimento"], letto["movimenti"][2]["riferimento"]);
    EXPECT_TRUE(letto["sessioni"][0]["gambe"][0].contains("id"));
    EXPECT_EQ(archivio_->carica(), letto) << "written back with every key";
}

TEST_F(ArchivioTest, ImportiScrittiSempreComeNumeriConVirgola) {
    archivio_->aggiornamento_bloccato(
        [](Documento& d) { regola_disponibile(d, "snai", 100, "", "deposito"); });
    const std::string testo = leggi(percorso_);
    EXPECT_NE(testo.find("\"disponibile\": 100.0,"), std::string::npos) << testo;
    EXPECT_NE(testo.find("\"importo\": 100.0,"), std::string::npos) << testo;
    EXPECT_NE(testo.find("\"sessione_id\": null,"), std::string::npos) << testo;
    const std::regex iso(R"("ts": "\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d")");
    EXPECT_TRUE(std::regex_search(testo, iso)) << testo;
    EXPECT_TRUE(std::regex_search(testo, std::regex(R"("id": "[0-9a-f]{12}")"))) << testo;
}

TEST_F(ArchivioTest, FileGuastiDannoIlVuotoMaIlVecchioFileRestaConservato) {
    struct Caso {
        const char* nome;
        std::string contenuto;
        const char* motivo;
        const char* riga_log; // nullptr: no line about the content
    };
    const std::string troncato = FILE_DI_UN_ALTRO_DISPOSITIVO.substr(0, 300);
    const std::string profondo = std::string(5000, '[') + std::string(5000, ']');
    const std::vector<Caso> casi = {
        {"troncato", troncato, "illeggibile", "[vornic_portafoglio] file illeggibile ("},
        {"non UTF-8", "{\"version\": 1, \"conti\": {\"sn\xff\xfe\": {}}, \"_sync_versione\": 0}",
         "illeggibile", "[vornic_portafoglio] file illeggibile ("},
        {"vuoto", "", "illeggibile", "[vornic_portafoglio] file illeggibile ("},
        {"annidato", "{\"_sync_versione\": 0, \"x\": " + profondo + "}", "illeggibile",
         "[vornic_portafoglio] file illeggibile ("},
        {"pre-sync", R"({"version": 1, "conti": {"snai": {"disponibile": 5.0}}, "sessioni": []})",
         "pre-sync", "[vornic_portafoglio] dati pre-sync trovati, reset a vuoto.\n"},
        {"array", "[1, 2, 3]", "non-oggetto", nullptr},
        {"null", "null", "non-oggetto", nullptr},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        for (const auto& f : altri_file()) {
            std::filesystem::remove(f);
        }
        scrivi(percorso_, c.contenuto);
        Documento d;
        const std::string log = stdout_di([&] { d = archivio_->carica(); });
        EXPECT_EQ(d, documento_vuoto());
        if (c.riga_log) {
            EXPECT_EQ(log.rfind(c.riga_log, 0), 0u) << log;
        } else {
            EXPECT_EQ(log.find("illeggibile"), std::string::npos) << log;
        }
        const auto copie = altri_file();
        ASSERT_EQ(copie.size(), 1u);
        const std::string nome = copie[0].filename().string();
        EXPECT_TRUE(std::regex_match(nome, std::regex(std::string("vornic_portafoglio_lab\\.") +
                                                      c.motivo + "-\\d{8}-\\d{6}\\.json")))
            << nome;
        EXPECT_EQ(leggi(copie[0]), c.contenuto);
        EXPECT_NE(log.find("conservato come " + copie[0].string()), std::string::npos) << log;
        // The next save cannot touch the kept copy.
        archivio_->salva(d);
        EXPECT_EQ(leggi(copie[0]), c.contenuto);
    }
}

TEST_F(ArchivioTest, FormeSbagliateDentroIlFile) {
    // Null lists and maps are empty ones and lose nothing; records that are not objects stay
    // in place; a list or map of the wrong kind is dropped only after a copy was kept.
    scrivi(percorso_, R"({"version": 3, "conti": null, "sessioni": [5, "x", {"id": "s1",
        "gambe": [null, {"id": "g1", "esito": "1", "stato": "piazzata", "stake": 2.0,
        "bookmaker": "snai"}], "stato": "parziale"}], "movimenti": null, "_sync_versione": null})");
    Documento d = archivio_->carica();
    EXPECT_EQ(d["version"], 3);
    EXPECT_EQ(d["conti"], Documento::object());
    EXPECT_EQ(d["movimenti"], Documento::array());
    EXPECT_EQ(d["_sync_versione"], 0);
    ASSERT_EQ(d["sessioni"].size(), 3u);
    EXPECT_EQ(d["sessioni"][0], 5);
    EXPECT_EQ(d["sessioni"][2]["gambe"][0], nullptr);
    EXPECT_EQ(d["sessioni"][2]["stato"], "completa");
    EXPECT_TRUE(altri_file().empty());
    EXPECT_EQ(impegnato_per_book(d, "snai"), 2.0);
    EXPECT_NO_THROW(liquida_sessione(d, "s1", {"1"}));

    const std::string sbagliato =
        R"({"conti": [{"snai": 5}], "sessioni": {"a": 1}, "movimenti": [], "_sync_versione": 2})";
    scrivi(percorso_, sbagliato);
    const std::string log = stdout_di([&] { d = archivio_->carica(); });
    EXPECT_EQ(d["conti"], Documento::object());
    EXPECT_EQ(d["sessioni"], Documento::array());
    EXPECT_EQ(d["_sync_versione"], 2);
    const auto copie = altri_file();
    ASSERT_EQ(copie.size(), 1u);
    EXPECT_NE(copie[0].filename().string().find(".forme-scartate-"), std::string::npos);
    EXPECT_EQ(leggi(copie[0]), sbagliato);
    EXPECT_NE(log.find(copie[0].string()), std::string::npos);
    // Written back at once, so the copy is made only once.
    archivio_->carica();
    EXPECT_EQ(altri_file().size(), 1u);
}

TEST_F(ArchivioTest, UnFileConImportiCheNonReggonoVieneMessoDaParteENonUsato) {
    struct Caso {
        const char* nome;
        const char* puntatore;
        Documento valore;
        const char* motivo;
    };
    const std::vector<Caso> casi = {
        {"saldo 1e308", "/conti/bet365/disponibile", 1e308, "conto bet365: disponibile fuori"},
        {"saldo in testo", "/conti/bet365/disponibile", "1234.56", "non e' un numero"},
        {"stake negativo", "/sessioni/0/gambe/0/stake", -500.0, "stake non valido"},
        {"stake 1e308", "/sessioni/0/gambe/0/stake", 1e308, "stake non valido"},
        {"proprietario altro", "/proprietario", "luigi@example.com", "un altro account"},
    };
    for (const auto& c : casi) {
        const auto file = usa_account("mario@example.com");
        for (const auto& f : altri_file()) {
            std::filesystem::remove(f);
        }
        Documento d = Documento::parse(FILE_DI_UN_ALTRO_DISPOSITIVO);
        d["proprietario"] = "mario@example.com";
        d[Documento::json_pointer(c.puntatore)] = c.valore;
        const std::string guasto = d.dump(2);
        scrivi(file, guasto);
        Documento letto;
        const std::string log = stdout_di([&] { letto = archivio_->carica(); });
        EXPECT_TRUE(letto["conti"].empty()) << c.nome << ": never applied";
        EXPECT_TRUE(letto["sessioni"].empty()) << c.nome;
        EXPECT_NE(log.find(c.motivo), std::string::npos) << c.nome << ": " << log;
        const auto copie = altri_file();
        ASSERT_EQ(copie.size(), 1u) << c.nome;
        EXPECT_NE(copie[0].filename().string().find(".non-valido-"), std::string::npos);
        EXPECT_EQ(leggi(copie[0]), guasto) << c.nome << ": kept aside as it was";
        archivio_->salva(letto);
        EXPECT_EQ(leggi(copie[0]), guasto) << c.nome << ": a save leaves the copy alone";
    }
}

TEST_F(ArchivioTest, MigrazioneAlCaricamento) {
    scrivi(percorso_, R"({"sessioni": [
      {"id": "s1", "stato": "spezzata", "gambe": [
        {"esito": "1", "stato": "piazzata"}, {"id": "", "esito": "1", "stato": "non_fatta"},
        {"id": null, "esito": " 2 ", "stato": "piazzata"}]},
      {"id": "s2", "stato": "liquidata", "gambe": [{"id": "g", "esito": "1", "stato": "in_attesa"}]},
      {"id": "s3", "stato": "completa"}],
      "altro": 1, "_sync_versione": 4})");
    Documento d = archivio_->carica();
    const auto& gambe = d["sessioni"][0]["gambe"];
    for (const auto& g : gambe) {
        EXPECT_TRUE(std::regex_match(g["id"].get<std::string>(), std::regex("[0-9a-f]{12}")));
    }
    EXPECT_EQ(d["sessioni"][0]["stato"], "completa");
    EXPECT_EQ(d["sessioni"][1]["stato"], "liquidata");
    EXPECT_EQ(d["sessioni"][2]["stato"], "aperta");
    EXPECT_FALSE(d.contains("altro"));
    // Rewritten during the load, without the unknown key; a second load rewrites nothing.
    const std::string scritto = leggi(percorso_);
    EXPECT_EQ(scritto, testo_documento(d));
    const auto quando = std::filesystem::last_write_time(percorso_);
    std::filesystem::last_write_time(percorso_, quando - std::chrono::hours(1));
    EXPECT_EQ(archivio_->carica(), d);
    EXPECT_EQ(std::filesystem::last_write_time(percorso_), quando - std::chrono::hours(1));
}

// What a load gives after a save is what parsing the saved bytes gives, also when the save or
// the load changes something on the way (the store keeps the saved document in memory).
TEST_F(ArchivioTest, DopoUnSalvataggioSiCaricaCioCheDiconoIByte) {
    struct Caso {
        const char* nome;
        void (*prepara)(Documento& d);
        void (*verifica)(const Documento& caricato);
    };
    const Caso casi[] = {
        {"testo non UTF-8",
         [](Documento& d) {
             d["conti"]["snai"] = {{"disponibile", 1.0}, {"note", "a\xff"}};
         },
         [](const Documento& c) {
             EXPECT_EQ(c["conti"]["snai"]["note"], "a\xEF\xBF\xBD");
         }},
        {"numero non finito",
         [](Documento& d) {
             d["conti"]["snai"] = {{"disponibile", std::numeric_limits<double>::infinity()}};
         },
         [](const Documento& c) {
             EXPECT_TRUE(c["conti"]["snai"]["disponibile"].is_null());
         }},
        {"gamba senza id",
         [](Documento& d) {
             d["sessioni"].push_back({{"id", "s1"},
                                      {"stato", "completa"},
                                      {"gambe", {{{"esito", "1"}, {"stato", "piazzata"}}}}});
         },
         [](const Documento& c) {
             EXPECT_EQ(c["sessioni"][0]["gambe"][0]["id"].get<std::string>().size(), 12u);
         }},
        {"stato da riallineare",
         [](Documento& d) {
             d["sessioni"].push_back(
                 {{"id", "s1"}, {"stato", "spezzata"}, {"gambe", Documento::array()}});
         },
         [](const Documento& c) {
             EXPECT_EQ(c["sessioni"][0]["stato"], "aperta");
         }},
        {"chiave sconosciuta", [](Documento& d) { d["altro"] = 1; },
         [](const Documento& c) {
             EXPECT_FALSE(c.contains("altro"));
         }},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        Documento d = documento_vuoto();
        caso.prepara(d);
        archivio_->salva(d);
        const Documento caricato = archivio_->carica();
        caso.verifica(caricato);
        EXPECT_EQ(archivio_->carica(), caricato)
            << "un secondo caricamento da' lo stesso documento";
    }
}

TEST_F(ArchivioTest, FileDellAccount) {
    struct Caso {
        const char* email;
        const char* slug;
    };
    const Caso casi[] = {
        {"  Mario.Rossi@Example.COM ", "mario_rossi_example_com"},
        {"mario.rossi@example.com", "mario_rossi_example_com"},
        {"__a--b__@@c", "a_b_c"},
        {"@@@", "account"},
        {"èé@à", "account"},
        {"Zoë@x.it", "zo_x_it"},
    };
    for (const auto& c : casi) {
        const auto p = usa_account(std::string_view(c.email));
        EXPECT_EQ(p, cartella_ / (std::string("vornic_portafoglio_lab_") + c.slug + ".json"))
            << c.email;
        EXPECT_EQ(archivio_->percorso(), p);
    }
    EXPECT_EQ(usa_account(std::string_view("   ")), cartella_ / "vornic_portafoglio_lab.json");
    EXPECT_EQ(usa_account(std::nullopt), cartella_ / "vornic_portafoglio_lab.json");
}

TEST_F(ArchivioTest, HookDiSalvataggio) {
    std::vector<Documento> visti;
    const auto primo = QObject::connect(archivio_.get(), &Archivio::salvato,
                                        [&](const Documento& d) { visti.push_back(d); });
    Documento d = documento_vuoto();
    d["version"] = 2;
    archivio_->salva(d);
    ASSERT_EQ(visti.size(), 1u);
    EXPECT_EQ(visti[0], d);
    archivio_->salva_silenziosa(d);
    archivio_->aggiornamento_bloccato([](Documento& x) { x["_sync_versione"] = 9; },
                                      ModoSalvataggio::silenzioso);
    EXPECT_EQ(visti.size(), 1u);

    // Saves inside a held lock call the hook once, after the outermost release, outside the
    // lock: another thread can load from inside the hook.
    bool altro_thread_ha_caricato = false;
    QObject::disconnect(primo);
    QObject::connect(archivio_.get(), &Archivio::salvato, [&](const Documento& x) {
        visti.push_back(x);
        auto f = std::async(std::launch::async, [this] { return archivio_->carica(); });
        altro_thread_ha_caricato =
            f.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        if (altro_thread_ha_caricato) {
            f.get();
        }
    });
    {
        const Archivio::Blocco blocco(*archivio_);
        archivio_->aggiornamento_bloccato([](Documento& x) { x["version"] = 3; });
        archivio_->aggiornamento_bloccato([](Documento& x) { x["version"] = 4; });
        EXPECT_EQ(visti.size(), 1u);
    }
    ASSERT_EQ(visti.size(), 2u);
    EXPECT_EQ(visti[1]["version"], 4);
    EXPECT_TRUE(altro_thread_ha_caricato);

    QObject::disconnect(archivio_.get(), &Archivio::salvato, nullptr, nullptr);
    archivio_->salva(d);
    EXPECT_EQ(visti.size(), 2u);
}

TEST_F(ArchivioTest, RifiutoOScritturaFallitaLascianoIlFileComEra) {
    int chiamate = 0;
    QObject::connect(archivio_.get(), &Archivio::salvato, [&](const Documento&) { ++chiamate; });
    archivio_->aggiornamento_bloccato(
        [](Documento& d) { regola_disponibile(d, "snai", 10, "", "deposito"); });
    const std::string prima = leggi(percorso_);
    EXPECT_THROW(archivio_->aggiornamento_bloccato(
                     [](Documento& d) { regola_disponibile(d, "snai", -10.01, "", "prelievo"); }),
                 ErrorePortafoglio);
    EXPECT_EQ(leggi(percorso_), prima);
    EXPECT_EQ(chiamate, 1);

    // A folder where the temporary file should go makes every write fail.
    std::filesystem::create_directory(cartella_ / "vornic_portafoglio_lab.tmp");
    Documento d = archivio_->carica();
    regola_disponibile(d, "snai", 5, "", "deposito");
    EXPECT_THROW(archivio_->salva(d), ErroreFilePortafoglio);
    EXPECT_THROW(archivio_->aggiornamento_bloccato(
                     [](Documento& x) { regola_disponibile(x, "snai", 5, "", "deposito"); }),
                 ErroreFilePortafoglio);
    EXPECT_EQ(leggi(percorso_), prima);
    EXPECT_EQ(chiamate, 1);
    EXPECT_EQ(d["conti"]["snai"]["disponibile"], 15.0);
}

TEST_F(ArchivioTest, FileIlleggibileCheNonSiPuoConservareNonVieneSovrascritto) {
    // A folder where nothing can be renamed or created while the file is loaded: read-only, or
    // immutable for a user whom permissions do not stop.
    scrivi(percorso_, "{ guasto");
    const auto permessi = std::filesystem::status(cartella_).permissions();
    const QString cartella = QString::fromStdString(cartella_.string());
    std::filesystem::permissions(cartella_, std::filesystem::perms::owner_read |
                                                std::filesystem::perms::owner_exec);
    bool immutabile = false;
    if (std::ofstream(cartella_ / "prova").good()) {
        std::filesystem::remove(cartella_ / "prova");
        immutabile =
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), cartella}) == 0;
        if (!immutabile) {
            std::filesystem::permissions(cartella_, permessi);
            GTEST_SKIP() << "nessun modo di rendere la cartella non scrivibile";
        }
    }
    testing::internal::CaptureStdout();
    const Documento d = archivio_->carica();
    const std::string log = testing::internal::GetCapturedStdout();
    if (immutabile) {
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), cartella});
    }
    std::filesystem::permissions(cartella_, permessi);
    EXPECT_EQ(d, documento_vuoto());
    EXPECT_NE(log.find("impossibile conservare il file precedente"), std::string::npos) << log;

    // Once the folder is writable again, saves still refuse to replace the unread file.
    EXPECT_THROW(archivio_->salva(d), ErroreFilePortafoglio);
    EXPECT_EQ(leggi(percorso_), "{ guasto");
    // A load that keeps it aside lifts the refusal.
    testing::internal::CaptureStdout();
    archivio_->carica();
    testing::internal::GetCapturedStdout();
    EXPECT_NO_THROW(archivio_->salva(d));
    ASSERT_EQ(altri_file().size(), 1u);
    EXPECT_EQ(leggi(altri_file()[0]), "{ guasto");
}

TEST(TestoJson, NumeriETestiComeLiScrivonoGliAltriDispositivi) {
    struct Caso {
        double valore;
        const char* testo;
    };
    // Shortest round-trip digits, ".0" on whole values, exponent below 1e-4 and from 1e16.
    const Caso casi[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {100.0, "100.0"},
        {2.1, "2.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e-4, "0.0001"},
        {1e-5, "1e-05"},
        {0.0001234, "0.0001234"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {17610046784722.062, "17610046784722.062"},
        {9.88814151275922e+16, "9.88814151275922e+16"},
        {-4877256.970502974, "-4877256.970502974"},
        {0.06221347182364469, "0.06221347182364469"},
        {-11.0, "-11.0"},
        {123456789.125, "123456789.125"},
        {std::nan(""), "null"},
    };
    for (const auto& c : casi) {
        // The values sit at the edges of the rule: 9999999999999998.0 stays in plain digits while
        // 1e16 becomes 1e+16, 0.1 + 0.2 needs all 17 digits, -0.0 keeps its sign, exponents have
        // at least two digits as in 1e-05, and NaN becomes null.
        EXPECT_EQ(testo_numero_json(c.valore), c.testo) << c.testo;
    }
    const Documento d = {{"t", "\"\\/\n\r\t\b\f\x01\x1f\x7f Città € 𝄞"},
                         {"rotto", "a\xff\xc3z"},
                         {"vuoti", {Documento::object(), Documento::array()}},
                         {"n", {1, -2, true, false, nullptr}}};
    // Only the quote, the backslash and characters below 0x20 are escaped; the slash, 0x7F and
    // non-ASCII text go out as they are. In "rotto", 0xFF and 0xC3 each become one U+FFFD: 0xC3
    // opens a two-byte sequence, but z cannot continue it and is kept. Empty objects and lists
    // stay on one line.
    EXPECT_EQ(testo_json(d), "{\n"
                             "  \"t\": \"\\\"\\\\/\\n\\r\\t\\b\\f\\u0001\\u001f\x7f Città € 𝄞\",\n"
                             "  \"rotto\": \"a\xEF\xBF\xBD\xEF\xBF\xBDz\",\n"
                             "  \"vuoti\": [\n"
                             "    {},\n"
                             "    []\n"
                             "  ],\n"
                             "  \"n\": [\n"
                             "    1,\n"
                             "    -2,\n"
                             "    true,\n"
                             "    false,\n"
                             "    null\n"
                             "  ]\n"
                             "}");
}
