// Every executable run as a user runs it: --help on standard output with exit code 0, a wrong
// invocation named on standard error with exit code 2, no display a one-line error.
#include "base/versione.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// codice keeps -1 for a process that did not exit normally, so a crash can never pass for one of
// the codes 0, 1 or 2 that the tests expect.
struct Esecuzione {
    int codice = -1;
    std::string out;
    std::string err;
};

class Invocazioni : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no program starts without a
    // folder to write in.
    void SetUp() override { ASSERT_TRUE(dati_.isValid()); }

    // Without a display, without the Redis URL, with a data folder of its own.
    Esecuzione esegui(const std::string& programma, const QStringList& argomenti,
                      const QString& piattaforma = {}) {
        auto env = QProcessEnvironment::systemEnvironment();
        // The caller's environment is kept except for these names: a desktop session or a
        // configured Redis on the developer's machine would change the outcome, and "quillmere-cli
        // ascolta" without options could no longer report the missing URL.
        for (const char* v :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QUILLMERE_REDIS_URL"}) {
            env.remove(QString::fromLatin1(v));
        }
        // An empty piattaforma leaves QT_QPA_PLATFORM unset, not set to an empty string.
        if (!piattaforma.isEmpty()) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), piattaforma);
        }
        // Both variables point to the same temporary folder, so a test can look there afterwards
        // for anything a program wrote.
        env.insert(QStringLiteral("LOCALAPPDATA"), dati_.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), dati_.path());
        QProcess p;
        p.setProcessEnvironment(env);
        // Relative names such as "out.png" resolve inside the temporary folder too.
        p.setWorkingDirectory(dati_.path());
        // QUILLMERE_BIN_DIR is a string literal joined to "/" at compile time. The arguments go as
        // a list without a shell, so spaces and quotes in them need no escaping.
        p.start(QString::fromStdString(QUILLMERE_BIN_DIR "/" + programma), argomenti);
        // False after a minute's wait or when the program cannot start. The check is not fatal, so
        // the remaining cases still run, and a process still alive is killed when p is destroyed.
        EXPECT_TRUE(p.waitForFinished(60000)) << programma;
        // exitCode() means something only after a normal exit, hence the test on the exit status
        // first.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
    }

    // GoogleTest builds a new fixture for each test, so each one starts with an empty folder,
    // deleted with the fixture.
    QTemporaryDir dati_;
};

std::string versione(const std::string& programma) {
    return programma + " " + quillmere::VERSIONE_PUBBLICA + " (build " +
           std::to_string(quillmere::VERSIONE_LAB) + ")\n";
}

// errore holds only the middle of the expected text: the loop that runs the cases puts the program
// name before it and the hint about --help after it.
struct Caso {
    std::string programma; // as the help names it: "quillmere-cli ascolta"
    QStringList argomenti;
    std::string errore; // empty: --help, the usage on standard output
};

// A name added here gets two cases in the first test, --help and an unknown option.
const std::vector<std::string> SOTTOCOMANDI = {"stakes", "portafoglio", "esiti",  "similarita",
                                               "abbina", "ascolta",     "liquida"};
const std::vector<std::string> ESEGUIBILI = {"quillmere-cli",   "drussel-sim",
                                             "lab_auth_server", "quillmere-anteprima-tema",
                                             "Quillmere",       "risultati-sim"};

// "quillmere-cli ascolta" -> the executable and the arguments before the case's own.
std::pair<std::string, QStringList> eseguibile(const std::string& programma) {
    const auto spazio = programma.find(' ');
    if (spazio == std::string::npos) {
        return {programma, {}};
    }
    // In "quillmere-cli ascolta" the space is at index 13: the first 13 characters are the file to
    // start, and "ascolta" becomes its first argument.
    return {programma.substr(0, spazio), {QString::fromStdString(programma.substr(spazio + 1))}};
}

} // namespace

TEST_F(Invocazioni, AiutoSuStdoutEInvocazioniSbagliateNominateSuStderr) {
    // The whole message is compared, so each row must be wrong in such a way that the named error
    // is the one reported. With "--blocco-ms 0", for instance, a well-formed URL is given, or the
    // missing one would be named instead.
    std::vector<Caso> casi = {
        {"quillmere-cli", {}, "manca il comando"},
        {"quillmere-cli", {"bogus"}, "comando sconosciuto: bogus"},
        {"quillmere-cli ascolta", {}, "manca --redis-url (o QUILLMERE_REDIS_URL)"},
        {"quillmere-cli ascolta", {"--redis-url"}, "--redis-url: manca il valore URL"},
        {"quillmere-cli ascolta",
         {"--redis-url", "redis://127.0.0.1:1/0", "--blocco-ms", "0"},
         "--blocco-ms: deve essere tra 1 e 3600000: 0"},
        {"quillmere-cli stakes",
         {"--quote", "2,x", "--budget", "10"},
         "--quote: quote non valide: 2,x"},
        {"quillmere-cli stakes",
         {"--quote", "2,2", "--budget", "dieci"},
         "--budget: numero non valido: dieci"},
        {"quillmere-cli stakes",
         {"--quote", "2,2"},
         "servono --quote e --budget (o nessuna opzione, per leggere da stdin)"},
        {"quillmere-cli portafoglio", {}, "manca il comando"},
        {"quillmere-cli portafoglio", {"riepilogo", "--da"}, "--da: manca il valore AAAA-MM-GG"},
        {"quillmere-cli esiti", {"righe.jsonl"}, "argomento inatteso: righe.jsonl"},
        {"quillmere-cli liquida",
         {"--file", "a.json", "--account", "b@c.d"},
         "--file e --account non vanno insieme"},
        {"drussel-sim", {"--ritmo", "abc"}, "--ritmo: numero non valido: abc"},
        {"drussel-sim", {"--messaggi", "-3"}, "--messaggi: deve essere almeno 0: -3"},
        {"drussel-sim", {"--seme", "1.5"}, "--seme: numero intero non valido: 1.5"},
        {"drussel-sim", {"--lunghezza-max", "0"}, "--lunghezza-max: deve essere almeno 1: 0"},
        {"drussel-sim", {"--svuota=si"}, "--svuota: non vuole un valore"},
        {"lab_auth_server", {"--ascolta"}, "--ascolta: manca il valore HOST:PORTA"},
        {"lab_auth_server",
         {"--aggiungi-utente", "a@b.c", "a"},
         "--aggiungi-utente richiede EMAIL NICKNAME PASSWORD"},
        {"quillmere-anteprima-tema",
         {"viola", "out.png"},
         "tema sconosciuto: viola (notte o giorno)"},
        {"quillmere-anteprima-tema", {"notte"}, "mancano argomenti"},
        {"risultati-sim", {"--ritmo-drussel", "0"}, "--ritmo-drussel: deve essere almeno 1: 0"},
        {"risultati-sim", {"--ascolta", "127.0.0.1:0"}, "serve --partite o --da-drussel"},
        {"risultati-sim", {"--partite", "p.json"}, "manca --ascolta"},
        {"Quillmere", {"avanzo"}, "argomento inatteso: avanzo"},
        {"Quillmere", {"-platform"}, "-platform: manca il valore NOME"},
    };
    for (const auto& s : SOTTOCOMANDI) {
        casi.push_back({"quillmere-cli " + s, {"--help"}, ""});
        casi.push_back({"quillmere-cli " + s, {"--bogus"}, "opzione sconosciuta: --bogus"});
    }
    // Six names with three cases each add 18 rows; the short form -h is tried on the executables
    // alone, not on the subcommands.
    for (const auto& e : ESEGUIBILI) {
        casi.push_back({e, {"--help"}, ""});
        casi.push_back({e, {"-h"}, ""});
        casi.push_back({e, {"--bogus"}, "opzione sconosciuta: --bogus"});
    }
    for (const Caso& c : casi) {
        // programma is now just the file to start, while c.programma keeps the subcommand, which
        // the expected texts need.
        const auto [programma, prima] = eseguibile(c.programma);
        const QStringList argomenti = prima + c.argomenti;
        const std::string nome = c.programma + " " + argomenti.join(' ').toStdString();
        const Esecuzione e = esegui(programma, argomenti);
        if (c.errore.empty()) {
            EXPECT_EQ(e.codice, 0) << nome;
            // rfind with position 0 can match only at the very start, so this is a prefix test.
            // The trailing space requires the usage line to go on after the full name.
            EXPECT_EQ(e.out.rfind("Uso: " + c.programma + " ", 0), 0u) << nome << "\n" << e.out;
            EXPECT_NE(e.out.find("  -h, --help"), std::string::npos) << nome;
            EXPECT_EQ(e.err, "") << nome;
        } else {
            EXPECT_EQ(e.codice, 2) << nome;
            // For "quillmere-cli esiti" with --bogus the text is "quillmere-cli esiti: opzione
            // sconosciuta: --bogus", then "Prova 'quillmere-cli esiti --help'." on a second line.
            // Equality also rejects stray warnings.
            EXPECT_EQ(e.err,
                      c.programma + ": " + c.errore + "\nProva '" + c.programma + " --help'.\n")
                << nome;
            EXPECT_EQ(e.out, "") << nome;
        }
    }
    // Nothing was written on the way: neither the picture of an unknown theme nor a data folder.
    EXPECT_TRUE(QDir(dati_.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(Invocazioni, VersioneDoveHaSenso) {
    // Declaring p as std::string converts each literal once, for esegui, for versione and for the
    // failure messages.
    for (const std::string p : {"quillmere-cli", "drussel-sim", "lab_auth_server", "Quillmere"}) {
        const Esecuzione e = esegui(p, {"--version"});
        EXPECT_EQ(e.codice, 0) << p;
        EXPECT_EQ(e.out, versione(p));
        EXPECT_EQ(e.err, "") << p;
    }
}

// The arguments are right here and only the graphics are unavailable, so the code is 1 and not the
// 2 of a wrong invocation.
TEST_F(Invocazioni, SenzaDisplayUnaRigaDiErroreECodice1SenzaRapportoDiCrash) {
    struct CasoDisplay {
        std::string programma;
        QStringList argomenti;
        QString piattaforma;
        std::string motivo;
    };
    // "xcb" exists but finds no display, since esegui removed DISPLAY; "inesistente" is not a
    // plugin at all. Qt fails in two different ways, and both must end in the same kind of line.
    const CasoDisplay casi[] = {
        {"Quillmere", {}, QStringLiteral("xcb"), "could not connect to display"},
        {"Quillmere",
         {},
         QStringLiteral("inesistente"),
         "Could not find the Qt platform plugin \"inesistente\" in \"\""},
        {"quillmere-anteprima-tema",
         {"notte", "out.png"},
         QStringLiteral("xcb"),
         "could not connect to display"},
    };
    for (const auto& c : casi) {
        const Esecuzione e = esegui(c.programma, c.argomenti, c.piattaforma);
        EXPECT_EQ(e.codice, 1) << c.programma << " " << c.piattaforma.toStdString();
        // The comparison covers all of standard error, so anything Qt prints on its own besides
        // this line fails the test.
        EXPECT_EQ(e.err, c.programma + ": interfaccia grafica non disponibile (" + c.motivo +
                             "): avvia il programma in una sessione grafica o con xvfb-run\n");
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dati_.path().toStdString()) /
                                         "Quillmere" / "gui_client_crash.txt"));
    // The preview must stop before it gets as far as saving a picture.
    EXPECT_FALSE(QFile::exists(dati_.filePath(QStringLiteral("out.png"))));
}

TEST_F(Invocazioni, AnteprimaTemaSalvaLImmagineDeiDueTemi) {
    for (const char* tema : {"notte", "giorno"}) {
        const QString png = dati_.filePath(QString::fromLatin1(tema) + QStringLiteral(".png"));
        // The offscreen platform draws into memory, so a real picture can be made with no display.
        const Esecuzione e = esegui("quillmere-anteprima-tema", {QString::fromLatin1(tema), png},
                                    QStringLiteral("offscreen"));
        EXPECT_EQ(e.codice, 0) << e.err;
        // QFileInfo gives size 0 for a file that does not exist, so one check covers both a
        // missing and an empty picture.
        EXPECT_GT(QFileInfo(png).size(), 0) << tema;
    }
}
