// The command-line companion run as a process, as a script would run it.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QProcess>
#include <QStringList>

namespace {

struct Esecuzione {
    int codice = -1;
    QByteArray uscita;
};

// Runs the stakes subcommand to its end and returns its exit code and standard output; standard
// error is not collected. The checks are EXPECT because ASSERT needs a void function, so after a
// failed start the code still goes on.
Esecuzione esegui(const QStringList& argomenti, const QByteArray& ingresso = {}) {
    QProcess p;
    p.start(QStringLiteral(QUILLMERE_BIN_DIR "/quillmere-cli"), QStringList{"stakes"} + argomenti);
    EXPECT_TRUE(p.waitForStarted());
    p.write(ingresso);
    // Gives the child its end of input; a child reading lines until then would otherwise wait out
    // the 60 seconds.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), p.readAllStandardOutput()};
}

} // namespace

TEST(CliStakes, UnaRigaJsonPerOgniRigaLettaAncheDopoUnaRigaIlleggibile) {
    const Esecuzione e =
        esegui({}, "{\"quote\": [2.1, 2.0], \"budget\": 100}\n"
                   "rotta\r\n"
                   "{\"quote\": [2.25, 1.95], \"budget\": 100, \"precisione\": 5}\n");
    EXPECT_EQ(e.codice, 0);
    // Trimming drops the final newline, which would otherwise split off an empty fourth item.
    const QList<QByteArray> righe = e.uscita.trimmed().split('\n');
    ASSERT_EQ(righe.size(), 3);
    const auto prima = nlohmann::ordered_json::parse(righe[0].toStdString());
    EXPECT_EQ(prima["stakes"], nlohmann::ordered_json::parse("[47.0, 49.0]"));
    // The unreadable line is answered in its own place, and the exit code above stays 0.
    EXPECT_TRUE(nlohmann::ordered_json::parse(righe[1].toStdString()).contains("errore"));
    const auto terza = nlohmann::ordered_json::parse(righe[2].toStdString());
    EXPECT_EQ(terza["stakes"], nlohmann::ordered_json::parse("[45.0, 50.0]"));
}

TEST(CliStakes, TabellaDellaRipartizione) {
    const Esecuzione e = esegui({"--quote", "2.10,2.00", "--budget", "100", "--precisione", "1"});
    EXPECT_EQ(e.codice, 0);
    const QString testo = QString::fromUtf8(e.uscita);
    // Precision 1 prints stakes without decimals; 98.00 is the guaranteed return, 49 times 2.00.
    EXPECT_TRUE(testo.contains(QStringLiteral("47 \u20ac"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("49 \u20ac")));
    EXPECT_TRUE(testo.contains(QStringLiteral("98.00 \u20ac")));
    EXPECT_TRUE(testo.contains(QStringLiteral("ottimizzata")));

    // Bad arguments exit with 2, unlike bad input lines.
    EXPECT_EQ(esegui({"--quote", "2.1,x", "--budget", "100"}).codice, 2);
    EXPECT_EQ(esegui({"--quote", "2.1,2.0"}).codice, 2);
    EXPECT_EQ(esegui({"--budget", "100", "--sconosciuta", "1"}).codice, 2);
}
