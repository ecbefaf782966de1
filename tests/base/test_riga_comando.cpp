/*
 * Checks the command line parser through its exit code, its two output streams and the values it
 * keeps. Parsing and number checking are separate steps: leggi sorts the words into options and
 * positional arguments and stores them as text, and numero or intero later convert one option and
 * check its range. In both steps an empty code means "go on", while 0 or 2 is the code to exit
 * with.
 */
#include "base/riga_comando.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using quillmere::RigaComando;

namespace {

// Gives a parser with two valued options, a long one, a switch and a version line. It declares no
// positional arguments, so a stray word is an error.
RigaComando simulatore() {
    RigaComando r("sim", "[opzioni]", "Pubblica messaggi.");
    r.opzione("--ritmo", "N", "messaggi al secondo")
        .opzione("--messaggi", "N", "quanti messaggi")
        .opzione("--un-nome-di-opzione-lungo", "FILE", "prima riga\nseconda riga")
        .interruttore("--svuota", "cancella prima")
        .versione("sim 1.0");
    return r;
}

struct Esito {
    // Empty when parsing succeeded and the program should continue, which is different from 0, the
    // code after help or version.
    std::optional<int> codice;
    std::string out;
    std::string err;
};

// Runs the parser with both streams captured. The list holds only the arguments, without a program
// name in front. The parser is passed by reference because the caller reads its stored values
// afterwards.
Esito leggi(RigaComando& r, std::vector<const char*> argomenti) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Esito e;
    e.codice = r.leggi(static_cast<int>(argomenti.size()), argomenti.data());
    e.out = testing::internal::GetCapturedStdout();
    e.err = testing::internal::GetCapturedStderr();
    return e;
}

} // namespace

TEST(RigaComando, InvocazioniSbagliateNominanoLErroreSuStderrConCodice2) {
    struct Caso {
        std::vector<const char*> argomenti;
        const char* errore;
    };
    const Caso casi[] = {
        {{"--bogus"}, "sim: opzione sconosciuta: --bogus\n"},
        {{"--ritmo"}, "sim: --ritmo: manca il valore N\n"},
        {{"--svuota=si"}, "sim: --svuota: non vuole un valore\n"},
        {{"-x"}, "sim: opzione sconosciuta: -x\n"},
        {{"avanzo"}, "sim: argomento inatteso: avanzo\n"},
        {{"--ritmo", "1", "--bogus=3"}, "sim: opzione sconosciuta: --bogus\n"},
    };
    for (const auto& c : casi) {
        // A parser keeps what it has read, so each case starts from a fresh one.
        auto r = simulatore();
        const auto e = leggi(r, c.argomenti);
        EXPECT_EQ(e.codice, 2) << c.errore;
        EXPECT_EQ(e.err, std::string(c.errore) + "Prova 'sim --help'.\n");
        EXPECT_EQ(e.out, "");
    }
}

TEST(RigaComando, AiutoEVersioneSuStdoutConCodice0) {
    for (const char* a : {"--help", "-h"}) {
        auto r = simulatore();
        // The value "abc" is not a number, yet help still wins with code 0, since leggi does not
        // judge values.
        const auto e = leggi(r, {"--ritmo", "abc", a});
        EXPECT_EQ(e.codice, 0);
        EXPECT_EQ(e.err, "");
        EXPECT_EQ(e.out, r.aiuto());
    }
    auto r = simulatore();
    // Descriptions start at column 16: two spaces, the 12 characters of "--messaggi N" and two
    // more spaces. The long option does not fit, so its text moves to the next line, and its
    // second line keeps the same column.
    EXPECT_EQ(r.aiuto(), "Uso: sim [opzioni]\n"
                         "\n"
                         "Pubblica messaggi.\n"
                         "\n"
                         "Opzioni:\n"
                         "  --ritmo N     messaggi al secondo\n"
                         "  --messaggi N  quanti messaggi\n"
                         "  --un-nome-di-opzione-lungo FILE\n"
                         "                prima riga\n"
                         "                seconda riga\n"
                         "  --svuota      cancella prima\n"
                         "  -h, --help    mostra questo aiuto ed esce\n"
                         "  --version     mostra la versione ed esce\n");
    const auto e = leggi(r, {"--version"});
    EXPECT_EQ(e.codice, 0);
    EXPECT_EQ(e.out, "sim 1.0\n");

    // Without a version line, --version is an option like any other.
    RigaComando senza("altro", "");
    EXPECT_EQ(leggi(senza, {"--version"}).codice, 2);
}

TEST(RigaComando, ValoriUltimoVinceUgualeEArgomentiDopoDoppioTrattino) {
    RigaComando r("p", "");
    // Up to five positional arguments are accepted here; without this call the first plain word
    // would be refused.
    r.opzione("--nota", "TESTO", "").interruttore("--json", "").argomenti(0, 5);
    const auto e =
        leggi(r, {"movimento", "snai", "-50", "--nota=a=b", "--json", "--nota", "--x", "--", "-y"});
    ASSERT_EQ(e.codice, std::nullopt) << e.err;
    // With a repeated option the last value wins here, while valori keeps them all in order.
    EXPECT_EQ(r.valore("--nota"), "--x");
    EXPECT_EQ(r.valori("--nota"), (std::vector<std::string>{"a=b", "--x"}));
    EXPECT_TRUE(r.presente("--json"));
    EXPECT_FALSE(r.presente("--nota=a=b"));
    EXPECT_EQ(r.posizionali(), (std::vector<std::string>{"movimento", "snai", "-50", "-y"}));
}

TEST(RigaComando, FinoAlComandoLasciaIlRestoAlSottocomando) {
    RigaComando r("cli", "COMANDO");
    r.fino_al_comando().versione("cli 1");
    // Parsing stops at the first plain word, so the unknown option causes no error and --help
    // prints nothing: both are handed on for the subcommand to read.
    const auto e = leggi(r, {"ascolta", "--bogus", "--help"});
    ASSERT_EQ(e.codice, std::nullopt);
    EXPECT_EQ(r.posizionali(), (std::vector<std::string>{"ascolta", "--bogus", "--help"}));
    EXPECT_EQ(e.out, "");
}

TEST(RigaComando, NumeriConVirgolaOPuntoEIntervalli) {
    struct Caso {
        const char* testo;
        std::optional<double> atteso; // nothing: refused
        const char* errore;
    };
    const Caso decimali[] = {
        {"2.5", 2.5, ""},
        {"2,5", 2.5, ""},
        {"0", 0.0, ""},
        {"abc", std::nullopt, "sim: --ritmo: numero non valido: abc\n"},
        {"", std::nullopt, "sim: --ritmo: numero non valido: \n"},
        {"1,000.5", std::nullopt, "sim: --ritmo: numero non valido: 1,000.5\n"},
        {"nan", std::nullopt, "sim: --ritmo: numero non valido: nan\n"},
        {"inf", std::nullopt, "sim: --ritmo: numero non valido: inf\n"},
        {"-1", std::nullopt, "sim: --ritmo: deve essere almeno 0: -1\n"},
        {"2 ", std::nullopt, "sim: --ritmo: numero non valido: 2 \n"},
    };
    for (const auto& c : decimali) {
        auto r = simulatore();
        // Even "abc" passes at this stage; refusal comes only from the call to numero below.
        ASSERT_EQ(leggi(r, {"--ritmo", c.testo}).codice, std::nullopt);
        // A recognisable starting value: a refused number must leave the variable at 7, not at
        // zero or half converted.
        double ritmo = 7.0;
        testing::internal::CaptureStderr();
        const auto codice = r.numero("--ritmo", ritmo, 0.0);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.atteso) {
            EXPECT_EQ(codice, std::nullopt) << c.testo;
            EXPECT_EQ(ritmo, *c.atteso) << c.testo;
        } else {
            EXPECT_EQ(codice, 2) << c.testo;
            EXPECT_EQ(ritmo, 7.0) << c.testo;
            // Compares only the first line, because other text may follow the message.
            EXPECT_EQ(err.substr(0, err.find('\n') + 1), c.errore);
        }
    }

    const Caso interi[] = {
        {"3", 3.0, ""},
        {"-3", std::nullopt, "sim: --messaggi: deve essere tra 0 e 100: -3\n"},
        {"101", std::nullopt, "sim: --messaggi: deve essere tra 0 e 100: 101\n"},
        {"99999999999999999999", std::nullopt,
         "sim: --messaggi: deve essere tra 0 e 100: 99999999999999999999\n"},
        {"2.5", std::nullopt, "sim: --messaggi: numero intero non valido: 2.5\n"},
        {"x", std::nullopt, "sim: --messaggi: numero intero non valido: x\n"},
    };
    for (const auto& c : interi) {
        auto r = simulatore();
        ASSERT_EQ(leggi(r, {"--messaggi", c.testo}).codice, std::nullopt);
        long long n = 7;
        testing::internal::CaptureStderr();
        const auto codice = r.intero("--messaggi", n, 0, 100);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.atteso) {
            EXPECT_EQ(codice, std::nullopt);
            // The table type is shared with the decimals and stores a double, hence the cast.
            EXPECT_EQ(n, static_cast<long long>(*c.atteso));
        } else {
            EXPECT_EQ(codice, 2) << c.testo;
            EXPECT_EQ(n, 7) << c.testo;
            EXPECT_EQ(err.substr(0, err.find('\n') + 1), c.errore);
        }
    }

    // An option that was not given leaves the default.
    auto r = simulatore();
    ASSERT_EQ(leggi(r, {}).codice, std::nullopt);
    double ritmo = 2.0;
    EXPECT_EQ(r.numero("--ritmo", ritmo, 0.0), std::nullopt);
    EXPECT_EQ(ritmo, 2.0);
}
