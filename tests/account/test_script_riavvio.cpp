// The install scripts: the Windows text against its golden file, the POSIX script run for
// real on a small installation in a temporary folder.

#include "account/errore_aggiornamento.h"
#include "account/script_riavvio.h"
#include "pacchetti_test.h"
#include "support/attese.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include <QProcess>
#include <QTemporaryDir>

namespace fs = std::filesystem;
using namespace quillmere::account;
using namespace quillmere::test;

namespace {

// Runs the generated update scripts against a small made-up installation and checks what they
// leave on disk. SetUp() lays out the old launcher and runtime folder, parametri() turns the paths
// and a process id into script parameters, and scrivi_script() puts the script inside the
// installation. avvia_script() leaves it running, while esegui_script() waits and returns its exit
// code. The two launcher texts tell the old state from the new: installazione_intatta() and
// aggiornata() compare the file's bytes with them. The batch text is compared but not executed.
const std::string LAUNCHER_VECCHIO = "#!/bin/sh\necho vecchio\n";
// The new launcher leaves a trace of its start beside itself.
const std::string LAUNCHER_NUOVO = "#!/bin/sh\necho avviato > \"$(dirname \"$0\")/avviato.txt\"\n";

class ScriptShTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cartella_.isValid());
        radice_ = cartella_.path().toStdString();
        // Two tests call SetUp() again in each round of their loop, so what the last round left
        // must go first: an old avviato.txt would make aggiornata() pass without a restart. On a
        // fresh folder remove_all() finds nothing and does no harm.
        fs::remove_all(radice_ / "Programmi");
        fs::remove_all(radice_ / "dati");
        // The space and the apostrophe put the script's quoting to the test: between plain single
        // quotes the path would end at the apostrophe.
        app_ = radice_ / "Programmi" / "Quillmere d'Angelo";
        scrivi_file(app_ / "Quillmere", LAUNCHER_VECCHIO);
        fs::permissions(app_ / "Quillmere", fs::perms::owner_all);
        scrivi_file(app_ / "_internal" / "vecchio.txt", "v");
        pacchetto_ = radice_ / "dati" / "updates" / "Quillmere_nuovo.zip";
        // Just the folder is made here, because each test writes its own package, good or
        // corrupted.
        fs::create_directories(pacchetto_.parent_path());
    }

    // Changing nome_script moves the script file alone. Lock, staging and package stay the same,
    // so two scripts made this way compete for one lock.
    ParametriScript parametri(long long pid,
                              const std::string& nome_script = "Quillmere_update.sh") {
        ParametriScript p;
        p.app = app_.string();
        p.pacchetto = pacchetto_.string();
        p.staging = (app_ / "Quillmere_update_staging").string();
        p.launcher = (app_ / "Quillmere").string();
        p.log_fallimento = (app_ / "Quillmere_aggiornamento_bloccato.txt").string();
        p.lock = (app_ / "Quillmere_update.lockdir").string();
        p.script = (app_ / nome_script).string();
        p.pid = pid;
        return p;
    }

    // The script lives inside the folder it updates, and a completed run has to delete it too. It
    // is handed to /bin/sh as an argument, so it needs no execute permission.
    fs::path scrivi_script(const ParametriScript& p) {
        scrivi_file(p.script, _script_sh(p));
        return p.script;
    }

    // Gives the id of a process that has already ended, so the script has nothing to wait for. The
    // id is read between the two waits because QProcess reports 0 once the process is over.
    static long long pid_terminato() {
        QProcess p;
        p.start(QStringLiteral("/bin/true"));
        p.waitForStarted();
        const long long pid = p.processId();
        p.waitForFinished();
        return pid;
    }

    static std::unique_ptr<QProcess> avvia_script(const fs::path& script) {
        auto p = std::make_unique<QProcess>();
        // The child gets an edited copy of the environment without the display names, and the
        // test's own environment stays as it is.
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.remove(QStringLiteral("DISPLAY"));
        ambiente.remove(QStringLiteral("WAYLAND_DISPLAY"));
        p->setProcessEnvironment(ambiente);
        p->start(QStringLiteral("/bin/sh"), {QString::fromStdString(script.string())});
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }

    static int esegui_script(const fs::path& script) {
        auto p = avvia_script(script);
        // EXPECT and not ASSERT, since a function that returns a value cannot use the fatal form.
        // The exit code means something only after the process has finished.
        EXPECT_TRUE(p->waitForFinished(30000));
        return p->exitCode();
    }

    // Besides the old files being there, no .bak may exist: one would mean the swap had begun.
    void installazione_intatta() const {
        EXPECT_EQ(leggi_file(app_ / "Quillmere"), LAUNCHER_VECCHIO);
        EXPECT_TRUE(fs::exists(app_ / "_internal" / "vecchio.txt"));
        EXPECT_FALSE(fs::exists(app_ / "Quillmere.bak"));
        EXPECT_FALSE(fs::exists(app_ / "_internal.bak"));
    }

    void aggiornata() const {
        EXPECT_EQ(leggi_file(app_ / "Quillmere"), LAUNCHER_NUOVO);
        EXPECT_TRUE(fs::exists(app_ / "_internal" / "nuovo.txt"));
        // The old runtime folder must be replaced, not merged, so a file that only the old one had
        // has to be gone.
        EXPECT_FALSE(fs::exists(app_ / "_internal" / "vecchio.txt"));
        EXPECT_FALSE(fs::exists(app_ / "Quillmere.bak"));
        EXPECT_FALSE(fs::exists(app_ / "_internal.bak"));
        EXPECT_FALSE(fs::exists(app_ / "Quillmere_update_staging"));
        EXPECT_FALSE(fs::exists(app_ / "Quillmere_update.lockdir"));
        EXPECT_FALSE(fs::exists(app_ / "Quillmere_update.sh"));
        EXPECT_FALSE(fs::exists(pacchetto_));
        // The new launcher runs on its own and may write its trace after the script has ended,
        // hence the wait of up to ten seconds.
        EXPECT_TRUE(attendi_senza_eventi([&] { return fs::exists(app_ / "avviato.txt"); },
                                         std::chrono::seconds(10)))
            << "il nuovo launcher non e' partito";
    }

    // The argument is the prefix of the names in the archive: "Quillmere/" gives
    // "Quillmere/Quillmere", an empty one gives "Quillmere". Both must end up as the same file in
    // the installation.
    void scrivi_pacchetto(const std::string& radice) {
        ASSERT_TRUE(scrivi_zip(pacchetto_, {{radice + "Quillmere", LAUNCHER_NUOVO, false, true},
                                            {radice + "_internal/nuovo.txt", "n"}}));
    }

    QTemporaryDir cartella_;
    fs::path radice_, app_, pacchetto_;
};

} // namespace

TEST(ScriptBat, MatchesTheGoldenFile) {
    ParametriScript p;
    // A percent sign introduces variables in a batch file and a space splits arguments, so this
    // folder shows in the golden text how both are carried.
    p.app = "C:\\Users\\Mario 100%\\AppData\\Local\\Programs\\Quillmere";
    p.pacchetto = "C:\\Users\\Mario 100%\\AppData\\Local\\Quillmere\\updates\\Quillmere_nuovo.zip";
    p.staging = p.app + "\\Quillmere_update_staging";
    p.launcher = p.app + "\\Quillmere.exe";
    p.log_fallimento = p.app + "\\Quillmere_aggiornamento_bloccato.txt";
    p.lock = p.app + "\\Quillmere_update.lockdir";
    p.script = p.app + "\\Quillmere_update.bat";
    p.pid = 4242;
    const std::string testo = _script_bat(p);
    const std::string atteso =
        leggi_file(fs::path(QUILLMERE_SOURCE_DIR) / "tests/account/dati/script_riavvio_atteso.bat");
    // A mismatch saves the obtained text for comparison with the golden file. ADD_FAILURE does not
    // end the test, so the line endings below are checked as well.
    if (testo != atteso) {
        const fs::path ottenuto = fs::path(::testing::TempDir()) / "script_riavvio_ottenuto.bat";
        scrivi_file(ottenuto, testo);
        ADD_FAILURE() << "lo script differisce dal file atteso; il testo ottenuto e' in "
                      << ottenuto;
    }
    // Every line ends in CRLF, as the command interpreter wants.
    for (std::size_t i = testo.find('\n'); i != std::string::npos; i = testo.find('\n', i + 1)) {
        // With a line feed at position 0, i - 1 would wrap round to a huge index, so the test
        // stops before that read.
        ASSERT_GT(i, 0u);
        ASSERT_EQ(testo[i - 1], '\r') << "a capo senza CR alla posizione " << i;
    }
}

TEST(ScriptBat, PathsThatTheScriptCannotCarryAreRefused) {
    // A double quote would close the quoted path early, and a line break would cut a command in
    // two.
    for (const std::string& cattivo : {std::string("C:\\a\"b"), std::string("C:\\a\r\nb")}) {
        ParametriScript p;
        p.app = cattivo;
        // The other fields hold a plain path, so the exception can only come from app.
        p.pacchetto = p.staging = p.launcher = p.log_fallimento = p.lock = p.script = "C:\\x";
        EXPECT_THROW(_script_bat(p), ErroreAggiornamento);
        EXPECT_THROW(_script_sh(p), ErroreAggiornamento);
    }
}

TEST_F(ScriptShTest, SwapsLauncherAndRuntimeFlatteningTheRootFolderAndRestarts) {
    for (const std::string radice : {"Quillmere/", ""}) {
        SCOPED_TRACE("radice: '" + radice + "'");
        SetUp();
        scrivi_pacchetto(radice);
        // The text is no digest of the package and the run must still succeed: the check is that
        // this file is removed together with the package.
        scrivi_file(fs::path(pacchetto_.string() + ".sha256"), "abc\n");
        EXPECT_EQ(esegui_script(scrivi_script(parametri(pid_terminato()))), 0);
        aggiornata();
        EXPECT_FALSE(fs::exists(pacchetto_.string() + ".sha256"));
        EXPECT_FALSE(fs::exists(app_ / "Quillmere_aggiornamento_bloccato.txt"));
    }
}

TEST_F(ScriptShTest, WaitsForTheProgramAndASecondRunStopsAtTheLock) {
    scrivi_pacchetto("Quillmere/");
    QProcess programma;
    programma.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(programma.waitForStarted());
    const long long pid = programma.processId();

    auto primo = avvia_script(scrivi_script(parametri(pid)));
    // The lock folder shows that the first script has got in. Starting the second one earlier
    // would leave open which of them wins.
    ASSERT_TRUE(attendi_senza_eventi([&] { return fs::exists(app_ / "Quillmere_update.lockdir"); },
                                     std::chrono::seconds(10)));
    // A second script while the first one waits: it ends at once and touches nothing.
    EXPECT_EQ(esegui_script(scrivi_script(parametri(pid, "secondo.sh"))), 0);
    // The lock still belongs to the first script. If the second removed it on leaving, a third
    // could start in the middle of the update.
    EXPECT_TRUE(fs::exists(app_ / "Quillmere_update.lockdir"));
    EXPECT_TRUE(fs::exists(pacchetto_));
    EXPECT_TRUE(fs::exists(app_ / "secondo.sh"));
    // False here is the good result: after a second and a half the script is still running,
    // because the thirty-second sleep has not ended.
    EXPECT_FALSE(primo->waitForFinished(1500)) << "il primo script non ha atteso il programma";
    installazione_intatta();

    programma.kill();
    // A killed child keeps its process id until its parent collects it, so without this wait the
    // script could go on seeing the program as running.
    programma.waitForFinished();
    ASSERT_TRUE(primo->waitForFinished(30000));
    EXPECT_EQ(primo->exitCode(), 0);
    aggiornata();
}

TEST_F(ScriptShTest, ACorruptedPackageReplacesNothingAndExplainsItself) {
    // Two ways to be unusable, one outcome: 100000 random bytes are no archive, while the other
    // file is a valid zip that lacks the launcher.
    for (const bool senza_launcher : {false, true}) {
        SCOPED_TRACE(senza_launcher ? "senza launcher" : "non zip");
        SetUp();
        if (senza_launcher) {
            ASSERT_TRUE(scrivi_zip(pacchetto_, {{"_internal/nuovo.txt", "n"}}));
        } else {
            scrivi_file(pacchetto_, byte_casuali(100000));
        }
        EXPECT_EQ(esegui_script(scrivi_script(parametri(pid_terminato()))), 1);
        installazione_intatta();
        const std::string log = leggi_file(app_ / "Quillmere_aggiornamento_bloccato.txt");
        EXPECT_NE(log.find(" - Aggiornamento: zip non valido o estrazione fallita.\nControlla "
                           "che sul sito sia caricato Quillmere.zip (pacchetto cartella).\n\n"),
                  std::string::npos)
            << log;
        EXPECT_FALSE(fs::exists(app_ / "Quillmere_update_staging"));
        EXPECT_FALSE(fs::exists(app_ / "Quillmere_update.lockdir"));
        EXPECT_FALSE(fs::exists(app_ / "Quillmere_update.sh"));
        // The bad package is removed as a good one would be, so a later run cannot pick it up
        // again.
        EXPECT_FALSE(fs::exists(pacchetto_));
        EXPECT_FALSE(fs::exists(app_ / "avviato.txt"));
    }
}
