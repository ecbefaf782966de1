// `quillmere-cli liquida` end to end: a portfolio file, a configuration pointing at a real
// risultati-sim, and the cascade falling through sources that fail.
#include "generatore_drussel.h"
#include "support/cartella_portafoglio_test.h"
#include "support/sim_risultati.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

#include <QDateTime>
#include <QProcess>

namespace {

using json = nlohmann::ordered_json;
using namespace quillmere;
using portfolio::Documento;
using test::SimRisultati;

// Builds a two-leg 1X2 surebet on outcomes 1 and 2 at 2.5 each, with no leg on X. A draw therefore
// matches neither leg, which is the case the s2 session brings up with its 1-1.
Documento surebet(const std::string& id, const std::string& match, const std::string& inizio) {
    return {{"id", id},
            {"match", match},
            {"sport", "Calcio - Veikkausliiga"},
            {"mercato", "1X2"},
            {"mercato_etichetta", "1X2 Finale"},
            {"commence_time", inizio},
            {"gambe", json::array({{{"esito", "1"}, {"bookmaker", "snai"}, {"quota", 2.5}},
                                   {{"esito", "2"}, {"bookmaker", "sisal"}, {"quota", 2.5}}})}};
}

// Describes one match for the simulator. Without fonti the match is not tied to particular
// sources, so a test that leaves it out must not assume which source will report it.
json partita(const std::string& home, const std::string& away, const std::string& inizio, int g1,
             int g2, json fonti = nullptr) {
    json p{{"home", home},     {"away", away},     {"kickoff", inizio},
           {"home_goals", g1}, {"away_goals", g2}, {"sport_id", 1}};
    // The key is left out altogether rather than written as null when the caller names no source.
    if (!fonti.is_null()) {
        p["fonti"] = std::move(fonti);
    }
    return p;
}

// Result of one CLI run: the exit code and one parsed JSON value for each non-blank line of
// standard output, in the order printed. The tests rely on that order, since the summary comes
// last.
struct Uscita {
    int codice = -1;
    std::vector<json> righe;
};

class CliLiquida : public CartellaPortafoglioTest {
protected:
    void SetUp() override {
        CartellaPortafoglioTest::SetUp();
        inizio_ = test::ore_fa(3);
        archivio_->aggiornamento_bloccato([&](Documento& d) {
            for (const auto* book : {"snai", "sisal"}) {
                portfolio::regola_disponibile(d, book, 100, "deposito", "deposito");
            }
            for (const auto& [id, match] :
                 std::vector<std::pair<std::string, std::string>>{{"s1", "Ilves vs KuPS"},
                                                                  {"s2", "HJK vs Inter Turku"},
                                                                  {"s3", "Alfa vs Beta"}}) {
                const Documento sb = surebet(id, match, inizio_);
                portfolio::segna_giocata(d, {.surebet = sb,
                                             .esito = "1",
                                             .bookmaker = "snai",
                                             .quota_giocata = 2.5,
                                             .stake = 10});
                portfolio::segna_giocata(d, {.surebet = sb,
                                             .esito = "2",
                                             .bookmaker = "sisal",
                                             .quota_giocata = 2.5,
                                             .stake = 10});
            }
        });
    }

    // Runs the real binary with `liquida` as first argument, waits for it to end and only then
    // reads the exit code and output. The tests see the CLI's work through these lines and through
    // the portfolio file it leaves on disk.
    Uscita esegui(const std::vector<QString>& argomenti) {
        QProcess p;
        QStringList a{QStringLiteral("liquida")};
        for (const auto& x : argomenti) {
            a << x;
        }
        p.start(QStringLiteral(QUILLMERE_BIN_DIR "/quillmere-cli"), a);
        // EXPECT rather than ASSERT because the fatal form needs a function returning void. A
        // timeout is recorded as a failure and the function still returns what it has.
        EXPECT_TRUE(p.waitForFinished(60000));
        Uscita u;
        u.codice = p.exitCode();
        for (const auto& riga : p.readAllStandardOutput().split('\n')) {
            if (!riga.trimmed().isEmpty()) {
                // Parsing with exceptions off turns a line that is not JSON into a discarded
                // value. It still counts in righe, so stray output shows up as a wrong size or a
                // failed comparison instead of an exception.
                u.righe.push_back(json::parse(riga.toStdString(), nullptr, false));
            }
        }
        return u;
    }

    // Writes the simulator's settings to config.json in the test folder and returns the path. A
    // second call overwrites the same file. The stream is a temporary, so it is flushed and closed
    // before the path reaches the CLI.
    QString config_per(const SimRisultati& sim) {
        const std::string file = (cartella_ / "config.json").string();
        std::ofstream(file) << sim.config().dump(2);
        return QString::fromStdString(file);
    }

    std::string id_sessione(const std::string& surebet_id) {
        const Documento doc = archivio_->carica();
        for (const auto& s : doc["sessioni"]) {
            if (s["surebet_id"] == surebet_id) {
                return s["id"].get<std::string>();
            }
        }
        return {};
    }

    std::string inizio_;
};

TEST_F(CliLiquida, UnaRigaPerCandidataPoiIlRiepilogo) {
    SimRisultati sim(
        json::array({partita("Ilves", "KuPS", inizio_, 2, 0, json::array({"sofascore"})),
                     partita("HJK", "Inter Turku", inizio_, 1, 1)}),
        {"--fonte", "diretta=malformato", "--fonte", "livescore=errore:503", "--fonte",
         "fotmob=lento:200"});
    ASSERT_TRUE(sim.pronto());
    const auto u = esegui({QStringLiteral("--file"), QString::fromStdString(percorso_.string()),
                           QStringLiteral("--config"), config_per(sim)});
    ASSERT_EQ(u.codice, 0);
    ASSERT_EQ(u.righe.size(), 4u);
    const std::vector<json> attese = {
        {{"sessione", id_sessione("s1")},
         {"esito", "liquidata"},
         {"fonte", "sofascore"},
         {"home_goals", 2},
         {"away_goals", 0}},
        {{"sessione", id_sessione("s2")},
         {"esito", "non_decisa"},
         {"fonte", nullptr},
         {"home_goals", 1},
         {"away_goals", 1}},
        {{"sessione", id_sessione("s3")},
         {"esito", "non_trovata"},
         {"fonte", nullptr},
         {"home_goals", nullptr},
         {"away_goals", nullptr}},
    };
    for (size_t i = 0; i < attese.size(); ++i) {
        json atteso = attese[i];
        if (i == 1) {
            atteso["fonte"] = u.righe[1]["fonte"]; // the first source that knows it
            EXPECT_TRUE(u.righe[1]["fonte"].is_string());
        }
        EXPECT_EQ(u.righe[i], atteso) << i;
    }
    EXPECT_EQ(u.righe[3],
              json({{"candidate", 3}, {"liquidate", 1}, {"non_decise", 1}, {"non_trovate", 1}}));
    const Documento doc = archivio_->carica();
    for (const auto& s : doc["sessioni"]) {
        EXPECT_EQ(s["stato"] == "liquidata", s["surebet_id"] == "s1") << s.dump();
    }
    // A second run finds only what is still open.
    const auto di_nuovo =
        esegui({QStringLiteral("--file"), QString::fromStdString(percorso_.string()),
                QStringLiteral("--config"), config_per(sim)});
    EXPECT_EQ(di_nuovo.righe.back()["candidate"], 2);
}

TEST_F(CliLiquida, UnaPartitaDiLegaMinoreDelDemoSiLiquidaDallePagine) {
    // The demo's scanner and results service share a seed: the first minor-league surebet of
    // the sequence is known to the page sources only.
    const std::uint64_t seme = 20261221;
    sim::GeneratoreDrussel generatore(seme);
    const double ora = static_cast<double>(QDateTime::currentSecsSinceEpoch());
    Documento sb;
    for (int i = 0; i < 4000 && sb.is_null(); ++i) {
        const auto e = generatore.prossimo(ora + i * 0.5);
        const Documento p = json::parse(e.payload, nullptr, false);
        if (p.is_object() && p.value("sport", "") == "Calcio - Kolmonen" && p.contains("gambe")) {
            sb = p;
        }
    }
    ASSERT_FALSE(sb.is_null());
    // In play like the scanner's other running events: started 2¼ to 3 hours ago, on the
    // quarter hour.
    const auto inizio =
        QDateTime::fromString(QString::fromStdString(sb["commence_time"]), Qt::ISODate);
    const qint64 fa = inizio.secsTo(QDateTime::currentDateTimeUtc());
    EXPECT_GE(fa, 2 * 3600) << sb["commence_time"];
    EXPECT_LE(fa, 3 * 3600 + 900) << sb["commence_time"];
    archivio_->aggiornamento_bloccato([&](Documento& d) {
        for (const auto& g : sb["gambe"]) {
            const std::string book = g["bookmaker"].get<std::string>();
            portfolio::regola_disponibile(d, book, 100, "deposito", "deposito");
            portfolio::segna_giocata(d, {.surebet = sb,
                                         .esito = g["esito"].get<std::string>(),
                                         .bookmaker = book,
                                         .quota_giocata = g["quota"].get<double>(),
                                         .stake = 10});
        }
    });
    SimRisultati sim(json::array(), {"--da-drussel", std::to_string(seme)});
    ASSERT_TRUE(sim.pronto());
    const auto u = esegui({QStringLiteral("--file"), QString::fromStdString(percorso_.string()),
                           QStringLiteral("--config"), config_per(sim)});
    ASSERT_EQ(u.codice, 0);
    const std::string sessione = id_sessione(sb["id"].get<std::string>());
    const auto riga = std::find_if(u.righe.begin(), u.righe.end(), [&](const json& r) {
        return r.value("sessione", "") == sessione;
    });
    ASSERT_NE(riga, u.righe.end()) << sb["match"];
    EXPECT_EQ((*riga)["esito"], "liquidata") << riga->dump();
    EXPECT_TRUE((*riga)["fonte"] == "futbol24" || (*riga)["fonte"] == "scoremer") << riga->dump();
    for (const auto* feed : {"diretta", "livescore", "fotmob", "sofascore"}) {
        EXPECT_GT(sim.richieste_di(feed), 0) << feed << ": the feeds were asked first";
    }
}

// Separates the two failures by exit code: 1 for a configuration file that does not exist,
// reported as a single JSON line with "errore", and 2 for arguments that cannot be used together,
// here --file with --account.
TEST_F(CliLiquida, ErroriDiUsoEDiConfigurazione) {
    const auto senza = esegui(
        {QStringLiteral("--config"), QString::fromStdString((cartella_ / "manca.json").string())});
    EXPECT_EQ(senza.codice, 1);
    ASSERT_EQ(senza.righe.size(), 1u);
    EXPECT_TRUE(senza.righe[0].contains("errore"));
    const auto uso = esegui({QStringLiteral("--file"), QStringLiteral("a"),
                             QStringLiteral("--account"), QStringLiteral("b@c")});
    EXPECT_EQ(uso.codice, 2);
}

} // namespace
