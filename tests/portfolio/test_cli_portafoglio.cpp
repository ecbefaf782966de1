#include "support/cartella_portafoglio_test.h"
#include "support/portafoglio_generato.h"
#include "support/surebet_prova.h"

#include <memory>

#include <QProcess>

using namespace quillmere::portfolio;

namespace {

// Two ways on snai and eurobet, with no market.
Documento due_vie(const char* match) {
    // The quotes 2.1 and 2.05 come back in the exported rows, so changing them here changes what
    // those tests expect.
    return quillmere::test::surebet_prova({.id = "sb",
                                           .match = match,
                                           .mercato = "",
                                           .mercato_etichetta = "",
                                           .gambe = {{"1", "snai", 2.1}, {"2", "eurobet", 2.05}}});
}

// Across these tests 0 is success, 1 is a command that was understood but refused or failed, and 2
// is a wrong command line. The initial -1 matches none of them.
struct Esito {
    int codice = -1;
    std::string out;
    std::string err;
};

} // namespace

class CliPortafoglioTest : public CartellaPortafoglioTest {
protected:
    Esito esegui(const QStringList& argomenti) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child must open the same folder that the fixture inspects, not the data of the
        // person running the tests.
        env.insert(QStringLiteral("LOCALAPPDATA"), temporanea_.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QUILLMERE_BIN_DIR "/quillmere-cli"),
                QStringList{QStringLiteral("portafoglio")} + argomenti);
        // The exit code and the output are complete only once the process has ended. EXPECT is
        // used because ASSERT needs a function that returns void.
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), p.readAllStandardOutput().toStdString(),
                p.readAllStandardError().toStdString()};
    }

    // Splits on CRLF, the end of a CSV record, so a lone newline would stay inside its row. A
    // closing CRLF adds no empty row: "a\r\nb\r\n" gives two.
    static std::vector<std::string> righe(const std::string& testo) {
        std::vector<std::string> r;
        std::size_t inizio = 0;
        while (inizio < testo.size()) {
            const auto fine = testo.find("\r\n", inizio);
            // When no CRLF is left the length becomes a huge unsigned number, which substr cuts at
            // the end of the text.
            r.push_back(testo.substr(inizio, fine - inizio));
            inizio = fine == std::string::npos ? testo.size() : fine + 2;
        }
        return r;
    }
};

TEST_F(CliPortafoglioTest, MovimentiERifiuti) {
    Esito e = esegui({"--account", "Mario.Rossi@Example.com", "movimento", "snai", "100", "--nota",
                      "bonifico, città"});
    ASSERT_EQ(e.codice, 0) << e.err;
    EXPECT_EQ(e.out, "deposito di 100.00 € su snai: disponibile 100.00 €, impegnato 0.00 €, "
                     "saldo contabile 100.00 €\n");
    const auto file = cartella_ / "vornic_portafoglio_lab_mario_rossi_example_com.json";
    ASSERT_TRUE(std::filesystem::exists(file));
    usa_file(file);
    Documento d = archivio_->carica();
    EXPECT_EQ(d["conti"]["snai"]["disponibile"], 100.0);
    EXPECT_EQ(d["movimenti"][0]["note"], "bonifico, città");

    e = esegui({"--account", "mario.rossi@example.com", "movimento", "snai", "-40,5"});
    ASSERT_EQ(e.codice, 0) << e.err;
    EXPECT_EQ(archivio_->carica()["movimenti"][1]["tipo"], "prelievo");

    const std::string prima = leggi(file);
    e = esegui({"--file", QString::fromStdString(file.string()), "movimento", "snai", "-59.51"});
    EXPECT_EQ(e.codice, 1);
    EXPECT_EQ(e.err, "disponibile insufficiente su SNAI (diventerebbe -0.01)\n");
    EXPECT_EQ(e.out, "");
    EXPECT_EQ(leggi(file), prima);

    for (const QStringList& sbagliati :
         {QStringList{"movimento", "snai", "dieci"}, QStringList{"movimento", "snai"},
          QStringList{"boh"}, QStringList{"riepilogo", "--da", "2026-13-01"},
          QStringList{"esporta-csv", "conti"}, QStringList{"movimento", "snai", "5", "--json"}}) {
        e = esegui(sbagliati);
        EXPECT_EQ(e.codice, 2) << sbagliati.join(' ').toStdString();
        EXPECT_NE(e.err.find("Prova 'quillmere-cli portafoglio --help'."), std::string::npos);
    }
    e = esegui({"movimento", " ", "5"});
    EXPECT_EQ(e.codice, 1);
    EXPECT_EQ(e.err, "bookmaker vuoto\n");
    EXPECT_FALSE(std::filesystem::exists(percorso_)); // the default file was never written
}

TEST_F(CliPortafoglioTest, RiepilogoEPnlDelPeriodo) {
    Documento d = documento_vuoto();
    regola_disponibile(d, "snai", 200, "", "deposito");
    const Documento sb = due_vie("Alfa - Beta");
    Documento s = segna_giocata(
        d, {.surebet = sb, .esito = "1", .bookmaker = "snai", .quota_giocata = 2.1, .stake = 50});
    segna_giocata(
        d,
        {.surebet = sb, .esito = "2", .bookmaker = "eurobet", .quota_giocata = 2.05, .stake = 50});
    liquida_sessione(d, s["id"].get<std::string>(), {"1"});
    d["sessioni"][0]["liquidata_il"] = "2026-08-31T23:00:00+02:00";
    const Documento sb2 = {{"id", "sb2"}, {"gambe", Documento::array()}};
    segna_giocata(
        d, {.surebet = sb2, .esito = "X", .bookmaker = "snai", .quota_giocata = 3, .stake = 10});
    archivio_->salva(d);

    Esito e = esegui({"riepilogo", "--json", "--da", "2026-08-01", "--a", "2026-08-31"});
    ASSERT_EQ(e.codice, 0) << e.err;
    const Documento r = Documento::parse(e.out);
    ASSERT_EQ(r["conti"].size(), 2u);
    EXPECT_EQ(r["conti"][0], Documento({{"bookmaker", "eurobet"},
                                        {"disponibile", -50.0},
                                        {"impegnato", 0.0},
                                        {"saldo_contabile", -50.0},
                                        {"note", ""}}));
    EXPECT_EQ(r["conti"][1]["disponibile"], 245.0);
    EXPECT_EQ(r["conti"][1]["impegnato"], 10.0);
    EXPECT_EQ(r["totali"], Documento({{"n_conti", 2},
                                      {"disponibile", 195.0},
                                      {"impegnato", 10.0},
                                      {"saldo_contabile", 205.0}}));
    EXPECT_EQ(r["pnl"]["pnl"], 5.0);
    EXPECT_EQ(r["pnl"]["sessioni_liquidate"], 1);
    EXPECT_EQ(r["pnl"]["sessioni_aperte"], 1);

    e = esegui({"riepilogo", "--da", "2026-09-01"});
    ASSERT_EQ(e.codice, 0) << e.err;
    EXPECT_NE(e.out.find("\nsnai                    245.00         10.00            255.00\n"),
              std::string::npos)
        << e.out;
    EXPECT_NE(e.out.find("P&L dal 2026-09-01: 0.00 € (sessioni liquidate 0, di cui spezzate 0; "
                         "sessioni aperte 1)"),
              std::string::npos)
        << e.out;
}

// The command prints the library's figures under the keys the JSON promises, to the cent.
TEST_F(CliPortafoglioTest, StatisticheDelPeriodo) {
    const Documento d = quillmere::test::genera_portafoglio(5).documento;
    archivio_->salva(d);
    Esito e = esegui({"statistiche", "--json", "--da", "2026-02-01", "--a", "2026-03-31"});
    ASSERT_EQ(e.codice, 0) << e.err;
    const Documento r = Documento::parse(e.out);
    const Documento atteso =
        json_statistiche(statistiche_periodo(d, quillmere::base::inizio_giorno_locale(2026, 2, 1),
                                             quillmere::base::fine_giorno_locale(2026, 3, 31)),
                         d);
    for (const char* k : {"sessioni_liquidate", "volume", "pnl", "yield_pct", "aperte", "in_gioco",
                          "per_bookmaker", "per_sport", "per_mese"}) {
        ASSERT_TRUE(r.contains(k)) << k;
        EXPECT_EQ(r[k], atteso[k]) << k;
    }
    EXPECT_EQ(r["da"], "2026-02-01");
    EXPECT_GT(r["sessioni_liquidate"].get<int>(), 0);
    for (const char* gruppo : {"per_bookmaker", "per_sport", "per_mese"}) {
        for (const auto& [chiave, v] : r[gruppo].items()) {
            for (const char* k : {"sessioni", "volume", "pnl"}) {
                EXPECT_TRUE(v.contains(k)) << gruppo << " " << chiave << " " << k;
            }
            // Amounts to the cent: the text printed has at most two decimals.
            const std::string pnl = v["pnl"].dump();
            const auto punto = pnl.find('.');
            EXPECT_TRUE(punto == std::string::npos || pnl.size() - punto <= 3) << pnl;
        }
    }
    for (const auto& [mese, v] : r["per_mese"].items()) {
        EXPECT_TRUE(mese == "2026-02" || mese == "2026-03") << mese;
    }

    e = esegui({"statistiche"});
    ASSERT_EQ(e.codice, 0) << e.err;
    EXPECT_NE(e.out.find("Statistiche per giorno di liquidazione (tutto il periodo)"),
              std::string::npos)
        << e.out;
    EXPECT_NE(e.out.find("\nPer bookmaker:\n  bet365 "), std::string::npos) << e.out;
    EXPECT_NE(e.out.find("\nPer mese:\n  2026-01 "), std::string::npos) << e.out;

    for (const QStringList& sbagliati :
         {QStringList{"statistiche", "--da", "ieri"}, QStringList{"statistiche", "snai"}}) {
        e = esegui(sbagliati);
        EXPECT_EQ(e.codice, 2) << sbagliati.join(' ').toStdString();
    }
}

TEST_F(CliPortafoglioTest, EsportazioneCsv) {
    Documento d = documento_vuoto();
    regola_disponibile(d, "snai", 10, "nota con \"virgolette\", e virgola", "deposito");
    const Documento sb = due_vie("Köln - Ñandú");
    segna_giocata(
        d, {.surebet = sb, .esito = "1", .bookmaker = "snai", .quota_giocata = 2.1, .stake = 5});
    apri_o_aggiorna_sessione(d, {{"id", "vuota"}, {"match", "Senza gambe"}});
    archivio_->salva(d);

    Esito e = esegui({"esporta-csv", "movimenti"});
    ASSERT_EQ(e.codice, 0) << e.err;
    auto r = righe(e.out);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], "id,ts,tipo,bookmaker,bookmaker_nome,importo,sessione_id,gamba_id,note");
    EXPECT_NE(r[1].find(",deposito,snai,SNAI,10.00,,,\"nota con \"\"virgolette\"\", e virgola\""),
              std::string::npos)
        << r[1];
    EXPECT_NE(r[2].find(",puntata,snai,SNAI,-5.00,"), std::string::npos) << r[2];
    EXPECT_NE(r[2].find(",Köln - Ñandú [1]"), std::string::npos) << r[2];

    // One row per session: its P&L once, however many legs it has.
    e = esegui({"esporta-csv", "sessioni"});
    ASSERT_EQ(e.codice, 0) << e.err;
    r = righe(e.out);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], "sessione_id,surebet_id,creata_il,liquidata_il,stato,match,sport,mercato,"
                    "mercato_etichetta,commence_time,gambe_piazzate,volume,pnl_realizzato,"
                    "risultato,fonte,note,bookmaker");
    EXPECT_NE(r[1].find(",Köln - Ñandú,,,,,1,5.00,,,,,SNAI"), std::string::npos) << r[1];
    EXPECT_NE(r[2].find(",Senza gambe,,,,,0,0.00,"), std::string::npos) << r[2];

    e = esegui({"esporta-csv", "gambe"});
    ASSERT_EQ(e.codice, 0) << e.err;
    r = righe(e.out);
    ASSERT_EQ(r.size(), 3u); // the session without legs has none
    EXPECT_NE(r[1].find(",1,snai,SNAI,2.100,2.100,,5.00,piazzata,"), std::string::npos) << r[1];
    EXPECT_NE(r[2].find(",2,eurobet,Eurobet,2.050,,,,in_attesa,"), std::string::npos) << r[2];

    // For an Italian spreadsheet: the BOM, ";" and the decimal comma.
    e = esegui({"esporta-csv", "movimenti", "--italiano"});
    ASSERT_EQ(e.codice, 0) << e.err;
    EXPECT_EQ(e.out.rfind("\xEF\xBB\xBFid;ts;tipo;", 0), 0u);
    r = righe(e.out);
    EXPECT_NE(r[1].find(";deposito;snai;SNAI;10,00;;;\"nota con \"\"virgolette\"\", e virgola\""),
              std::string::npos)
        << r[1];
    EXPECT_NE(r[2].find(";-5,00;"), std::string::npos) << r[2];
}

TEST_F(CliPortafoglioTest, FileIlleggibileUscitaJsonPulita) {
    scrivi(percorso_, "{ non json");
    const Esito e = esegui({"riepilogo", "--json"});
    ASSERT_EQ(e.codice, 0) << e.err;
    EXPECT_NO_THROW({ [[maybe_unused]] const auto letto = Documento::parse(e.out); }) << e.out;
    EXPECT_NE(e.err.find("[vornic_portafoglio] file illeggibile ("), std::string::npos) << e.err;
    // A read-only command renames nothing and writes nothing.
    EXPECT_EQ(altri_file().size(), 0u);
    EXPECT_EQ(leggi(percorso_), "{ non json");
}

// A file that exists but cannot be read is not damage: every command stops with an error and
// the folder is left as it was.
TEST_F(CliPortafoglioTest, FileNonLeggibileFermaOgniComando) {
    // A folder in place of the file exists but cannot be read as one, whatever the user's
    // permissions, root included.
    std::filesystem::create_directory(percorso_);
    for (const QStringList& comando :
         {QStringList{"riepilogo"}, QStringList{"riepilogo", "--json"},
          QStringList{"esporta-csv", "movimenti"}, QStringList{"movimento", "snai", "5"}}) {
        const Esito e = esegui(comando);
        EXPECT_EQ(e.codice, 1) << comando.join(' ').toStdString();
        // The message must name the file, so that the user knows which path to look at.
        EXPECT_NE(e.err.find("vornic_portafoglio_lab.json"), std::string::npos) << e.err;
        EXPECT_EQ(e.out, "");
        EXPECT_TRUE(std::filesystem::is_directory(percorso_));
        EXPECT_TRUE(altri_file().empty());
    }
}

// Text cells that a spreadsheet would run as formulas are neutralised; amounts stay numbers.
TEST_F(CliPortafoglioTest, EsportazioneCsvNeutralizzaLeFormule) {
    Documento d = documento_vuoto();
    regola_disponibile(d, "snai", 10, "=HYPERLINK(\"http://x\")", "deposito");
    regola_disponibile(d, "snai", -2, "+1", "prelievo");
    regola_disponibile(d, "snai", 1, "@SUM(A1)", "deposito");
    regola_disponibile(d, "snai", 1, "-2+3", "deposito");
    regola_disponibile(d, "snai", 1, "\tTab", "deposito");
    const Documento sb = {{"id", "sb"},
                          {"match", "=cmd|' /C calc'!A0 - Beta"},
                          {"gambe", {{{"esito", "1"}, {"bookmaker", "snai"}, {"quota", 2.1}}}}};
    segna_giocata(
        d, {.surebet = sb, .esito = "1", .bookmaker = "snai", .quota_giocata = 2.1, .stake = 5});
    archivio_->salva(d);
    Esito e = esegui({"esporta-csv", "movimenti"});
    ASSERT_EQ(e.codice, 0) << e.err;
    auto r = righe(e.out);
    ASSERT_EQ(r.size(), 7u);
    EXPECT_NE(r[1].find(",10.00,,,\"'=HYPERLINK(\"\"http://x\"\")\""), std::string::npos) << r[1];
    EXPECT_NE(r[2].find(",-2.00,,,'+1"), std::string::npos) << r[2];
    EXPECT_NE(r[3].find(",'@SUM(A1)"), std::string::npos) << r[3];
    EXPECT_NE(r[4].find(",'-2+3"), std::string::npos) << r[4];
    EXPECT_NE(r[5].find(",'\tTab"), std::string::npos) << r[5];
    EXPECT_NE(r[6].find(",-5.00,"), std::string::npos) << r[6];
    EXPECT_NE(r[6].find(",'=cmd|' /C calc'!A0 - Beta [1]"), std::string::npos) << r[6];
    e = esegui({"esporta-csv", "sessioni"});
    ASSERT_EQ(e.codice, 0) << e.err;
    r = righe(e.out);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NE(r[1].find(",'=cmd|' /C calc'!A0 - Beta,"), std::string::npos) << r[1];
    e = esegui({"esporta-csv", "gambe"});
    ASSERT_EQ(e.codice, 0) << e.err;
    r = righe(e.out);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NE(r[1].find(",'=cmd|' /C calc'!A0 - Beta,1,snai,SNAI,2.100,2.100,,5.00,piazzata,"),
              std::string::npos)
        << r[1];
}

// Ten command-line processes at once: with the lock every deposit reaches the file; with a lock
// that cannot be taken every one of them fails and the file stays as it was.
TEST_F(CliPortafoglioTest, ProcessiConcorrentiEBloccoInutilizzabile) {
    constexpr int PROCESSI = 10;
    const auto lancia_tutti = [&] {
        std::vector<std::unique_ptr<QProcess>> processi;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LOCALAPPDATA"), temporanea_.path());
        for (int i = 0; i < PROCESSI; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(env);
            p->start(QStringLiteral(QUILLMERE_BIN_DIR "/quillmere-cli"),
                     {QStringLiteral("portafoglio"), QStringLiteral("movimento"),
                      QStringLiteral("snai"), QString::number(i + 1)});
            processi.push_back(std::move(p));
        }
        std::vector<Esito> esiti;
        for (auto& p : processi) {
            EXPECT_TRUE(p->waitForFinished(60000));
            esiti.push_back({p->exitCode(), p->readAllStandardOutput().toStdString(),
                             p->readAllStandardError().toStdString()});
        }
        return esiti;
    };
    for (const auto& e : lancia_tutti()) {
        EXPECT_EQ(e.codice, 0) << e.err;
    }
    Documento d = archivio_->carica();
    EXPECT_EQ(d["movimenti"].size(), static_cast<std::size_t>(PROCESSI));
    EXPECT_EQ(d["conti"]["snai"]["disponibile"], PROCESSI * (PROCESSI + 1) / 2.0);

    const std::string prima = leggi(percorso_);
    const auto lock = cartella_ / "vornic_portafoglio_lab.lock";
    std::filesystem::remove(lock);
    std::filesystem::create_directory(lock);
    for (const auto& e : lancia_tutti()) {
        EXPECT_EQ(e.codice, 1);
        EXPECT_EQ(e.out, "");
        EXPECT_NE(e.err.find("portafoglio non modificato"), std::string::npos) << e.err;
        EXPECT_NE(e.err.find("vornic_portafoglio_lab.lock"), std::string::npos) << e.err;
    }
    EXPECT_EQ(leggi(percorso_), prima);
    EXPECT_TRUE(altri_file().empty());
    // Reading still works without the lock.
    const Esito e = esegui({"riepilogo", "--json"});
    EXPECT_EQ(e.codice, 0) << e.err;
}
