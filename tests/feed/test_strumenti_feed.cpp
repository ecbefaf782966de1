// drussel-sim feeding `quillmere-cli ascolta`, end to end against a real server.
#include "cicli_uccisione.h"
#include "feed/messaggio_surebet.h"
#include "feed/redis_subscriber.h"
#include "support/server_redis_test.h"

#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <set>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace quillmere::feed {
namespace {

const QString BIN = QStringLiteral(QUILLMERE_BIN_DIR);

std::vector<Surebet> righe_json(const QByteArray& testo) {
    std::vector<Surebet> out;
    for (const QByteArray& riga : testo.split('\n')) {
        if (!riga.trimmed().isEmpty()) {
            out.push_back(Surebet::parse(riga.toStdString()));
        }
    }
    return out;
}

// The surebets left live by the published lines, as the hash should hold them.
std::set<std::string> vive_dalle_righe(const std::vector<Surebet>& pubblicati) {
    std::set<std::string> vive;
    for (const auto& m : pubblicati) {
        const std::string tipo = m["tipo"].is_null() ? "" : m["tipo"].get<std::string>();
        if (tipo.empty()) {
            vive.insert(m["chiave"].get<std::string>());
        } else if (tipo == "rimozione") {
            vive.erase(m["chiave"].get<std::string>());
        }
    }
    return vive;
}

QByteArray simula(const quillmere::test::ServerRedisTest& server, const QStringList& extra) {
    QProcess p;
    p.start(BIN + "/drussel-sim", QStringList{"--redis-url", QString::fromStdString(server.url()),
                                              "--ritmo", "0", "--verboso"} +
                                      extra);
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// Runs `ascolta` until `attese` message lines have come, then stops it with SIGTERM.
std::vector<Surebet> ascolta(const std::string& url, const QString& cursore, std::size_t attese,
                             int* codice) {
    QProcess p;
    p.start(BIN + "/quillmere-cli", {"ascolta", "--redis-url", QString::fromStdString(url),
                                     "--cursore", cursore, "--blocco-ms", "100"});
    QByteArray uscita;
    const auto messaggi = [&] {
        std::size_t n = 0;
        for (const auto& r : righe_json(uscita)) {
            n += r.contains("id") ? 1 : 0;
        }
        return n;
    };
    while (messaggi() < attese && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(10000);
        uscita += p.readAllStandardOutput();
    }
    if (p.state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
        EXPECT_TRUE(p.waitForFinished(15000));
    }
    uscita += p.readAllStandardOutput();
    *codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return righe_json(uscita);
}

class StrumentiFeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.avviato());
        QFile f(cursore());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0-0");
    }
    QString cursore() const { return dir.path() + "/ultimo_id_redis_lab.txt"; }

    QTemporaryDir dir;
    quillmere::test::ServerRedisTest server;
};

TEST_F(StrumentiFeedTest, SimulatoreAlimentaLAscolto) {
    const auto pubblicati = righe_json(simula(server, {"--seme", "3", "--messaggi", "60"}));
    ASSERT_EQ(pubblicati.size(), 60u);

    // The hash holds exactly the live surebets, each a full object; at-risk ones carry the
    // snapshot fields.
    const std::set<std::string> vive = vive_dalle_righe(pubblicati);
    const QList<QByteArray> hash = server.cli({"HGETALL", NOME_HASH_ATTIVE}).split('\n');
    std::set<std::string> nell_hash;
    for (qsizetype i = 0; i + 1 < hash.size(); i += 2) {
        nell_hash.insert(hash[i].toStdString());
        const auto v = decodifica_payload(hash[i + 1].toStdString());
        ASSERT_TRUE(v) << v.errore;
        EXPECT_FALSE(v.messaggio->at("gambe").empty());
        const auto diviso = dividi_snapshot(*v.messaggio, hash[i].toStdString());
        if (diviso.a_rischio) {
            EXPECT_TRUE(diviso.a_rischio->at("quote_attuali").is_object());
        }
    }
    EXPECT_EQ(nell_hash, vive);

    int codice = 0;
    const auto righe = ascolta(server.url(), cursore(), 60, &codice);
    EXPECT_EQ(codice, 0);
    std::vector<Surebet> messaggi;
    for (const auto& r : righe) {
        if (r.contains("id")) {
            messaggi.push_back(r);
        }
    }
    ASSERT_EQ(messaggi.size(), 60u);
    for (std::size_t i = 0; i < 60; ++i) {
        EXPECT_EQ(messaggi[i]["id"], pubblicati[i]["id"]);
        EXPECT_EQ(messaggi[i]["tipo"], pubblicati[i]["tipo"]);
        EXPECT_EQ(messaggi[i]["chiave"], pubblicati[i]["chiave"]);
        EXPECT_EQ(messaggi[i]["recupero"], true);
    }
    ASSERT_GE(righe.size(), 2u);
    EXPECT_EQ(righe.front()["connesso"], true);
    EXPECT_EQ(righe.back(),
              Surebet::parse(R"({"stato":"Ascolto Redis terminato.","connesso":false})"));

    // The same seed gives the same surebets.
    const auto di_nuovo =
        righe_json(simula(server, {"--seme", "3", "--messaggi", "60", "--svuota"}));
    ASSERT_EQ(di_nuovo.size(), 60u);
    for (std::size_t i = 0; i < 60; ++i) {
        EXPECT_EQ(di_nuovo[i]["chiave"], pubblicati[i]["chiave"]);
    }
}

TEST_F(StrumentiFeedTest, ScenarioRipubblicatoECredenzialiRifiutate) {
    QFile scenario(dir.path() + "/scenario.jsonl");
    ASSERT_TRUE(scenario.open(QIODevice::WriteOnly));
    scenario.write(R"({"sport":"Calcio - Serie A","gambe":[{"bookmaker":"snai","quota":2.1}]}
{"_payload_grezzo":"non json"}
riga rotta
{"id":"x","gambe":[{"bookmaker":"sisal","quota":1.9}]}
{"id":"x","tipo":"a_rischio","gambe_tolte":null}
{"id":"x","tipo":"rimozione"}
)");
    scenario.close();
    const auto pubblicati = righe_json(simula(server, {"--scenario", scenario.fileName()}));
    ASSERT_EQ(pubblicati.size(), 5u);
    EXPECT_EQ(server.cli({"HLEN", NOME_HASH_ATTIVE}).trimmed(), "0");

    int codice = 0;
    const auto righe = ascolta(server.url(), cursore(), 4, &codice);
    EXPECT_EQ(codice, 0);
    std::vector<std::string> visti;
    for (const auto& r : righe) {
        if (r.contains("id")) {
            visti.push_back(r["chiave"].get<std::string>() + " " +
                            (r["tipo"].is_null() ? "-" : r["tipo"].get<std::string>()));
        }
    }
    // The message without `id` is keyed by its entry; the raw text is skipped.
    const std::string primo = pubblicati[0]["id"].get<std::string>();
    EXPECT_EQ(visti, (std::vector<std::string>{primo + " -", "x -", "x a_rischio", "x rimozione"}));

    const std::string rifiutato =
        "redis://:sbagliata@127.0.0.1:" + std::to_string(server.porta()) + "/0";
    ascolta(rifiutato, cursore(), 1, &codice);
    EXPECT_EQ(codice, 3);
}

TEST_F(StrumentiFeedTest, SimulatoreAttendeIlRiavvioDiRedisEPoiRiprende) {
    QProcess sim;
    sim.start(BIN + "/drussel-sim", {"--redis-url", QString::fromStdString(server.url()), "--ritmo",
                                     "20", "--seme", "5", "--verboso"});
    ASSERT_TRUE(sim.waitForStarted(10000));
    QByteArray uscita;
    const auto attendi_righe = [&](std::size_t n) {
        while (righe_json(uscita).size() < n && sim.state() == QProcess::Running) {
            sim.waitForReadyRead(10000);
            uscita += sim.readAllStandardOutput();
        }
        return righe_json(uscita).size() >= n;
    };
    ASSERT_TRUE(attendi_righe(10)) << sim.readAllStandardError().toStdString();
    const std::uint16_t porta = server.porta();
    ASSERT_TRUE(server.riavvia());
    if (server.porta() != porta) {
        sim.kill();
        sim.waitForFinished();
        GTEST_SKIP() << "port taken meanwhile";
    }
    ASSERT_TRUE(attendi_righe(righe_json(uscita).size() + 10))
        << sim.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(sim.processId()), SIGTERM);
    ASSERT_TRUE(sim.waitForFinished(15000));
    EXPECT_EQ(sim.exitCode(), 0);
    uscita += sim.readAllStandardOutput();
    EXPECT_TRUE(sim.readAllStandardError().contains("Redis di nuovo raggiungibile"));

    // The restarted server has the latest entries, and a hash that a restart had emptied
    // holds the live surebets again.
    const auto pubblicati = righe_json(uscita);
    const QString ultima = QString::fromStdString(pubblicati.back()["id"].get<std::string>());
    EXPECT_TRUE(server.cli({"XRANGE", NOME_STREAM, ultima, ultima}).contains("payload"));
    const QList<QByteArray> hash = server.cli({"HKEYS", NOME_HASH_ATTIVE}).split('\n');
    std::set<std::string> nell_hash;
    for (const QByteArray& chiave : hash) {
        if (!chiave.trimmed().isEmpty()) {
            nell_hash.insert(chiave.trimmed().toStdString());
        }
    }
    EXPECT_EQ(nell_hash, vive_dalle_righe(pubblicati));
}

TEST_F(StrumentiFeedTest, UccisoDuranteUnaRaffichaNonPerdeNulla) {
    // Each line leaves the buffer before its entry counts as handled: a SIGKILL at any moment
    // loses nothing, and what is shown twice comes back as catch-up only.
    const QStringList argomenti{"ascolta",   "--redis-url", QString::fromStdString(server.url()),
                                "--cursore", cursore(),     "--blocco-ms",
                                "100"};
    const auto esito = test::esegui_cicli_uccisione(server, BIN + "/quillmere-cli", argomenti,
                                                    test::cicli_richiesti(10), 300);
    RecordProperty("cicli", esito.cicli);
    RecordProperty("pubblicate", static_cast<int>(esito.pubblicate));
    RecordProperty("doppie", static_cast<int>(esito.doppie));
    std::cout << "[cicli] " << esito.cicli << " uccisioni, " << esito.pubblicate << " pubblicate, "
              << esito.perse << " perse, " << esito.doppie << " doppie\n";
    EXPECT_GT(esito.pubblicate, 300u);
    EXPECT_EQ(esito.perse, 0u);
    EXPECT_EQ(esito.doppie_non_recupero, 0u);
    // The clean stop of the last run wrote the last entry it showed.
    EXPECT_EQ(esito.codice_finale, 0);
    QFile f(cursore());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), esito.ultima_pubblicata);
}

} // namespace
} // namespace quillmere::feed
