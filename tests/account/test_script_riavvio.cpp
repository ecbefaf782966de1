// The install scripts: the Windows text against its golden file, the POSIX script run for
// real on a small installation in a temporary folder.

#include "account/auto_update.h"
#include "account/errore_aggiornamento.h"
#include "account/modelli_script.h"
#include "account/script_riavvio.h"
#include "base/versione.h"
#include "pacchetti_test.h"
#include "support/attese.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

namespace fs = std::filesystem;
using namespace quillmere::account;
using namespace quillmere::test;

namespace {

const std::string LAUNCHER_VECCHIO = "#!/bin/sh\necho vecchio\n";
// The new launcher leaves a trace of its start beside itself and says it has started.
const std::string LAUNCHER_NUOVO =
    "#!/bin/sh\necho avviato > \"$(dirname \"$0\")/avviato.txt\"\n"
    "[ -n \"$QUILLMERE_CONFERMA_AVVIO\" ] && echo ok > \"$QUILLMERE_CONFERMA_AVVIO\"\n";
// A new launcher that ends at once without saying anything.
const std::string LAUNCHER_GUASTO = "#!/bin/sh\nexit 3\n";

class ScriptShTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cartella_.isValid());
        radice_ = cartella_.path().toStdString();
        fs::remove_all(radice_ / "Programmi");
        fs::remove_all(radice_ / "dati");
        app_ = radice_ / "Programmi" / "Quillmere d'Angelo";
        scrivi_file(app_ / "Quillmere", LAUNCHER_VECCHIO);
        fs::permissions(app_ / "Quillmere", fs::perms::owner_all);
        scrivi_file(app_ / "_internal" / "vecchio.txt", "v");
        scrivi_file(app_ / "_internal" / ".quillmere-installata",
                    marcatore_build(quillmere::VERSIONE_LAB).contenuto);
        percorsi_ = calcola_percorsi_aggiornamento(app_ / "Quillmere", radice_ / "dati");
        pacchetto_ = percorsi_.pacchetto;
    }

    fs::path scrivi_script(long long pid, const std::string& nome_script = "Quillmere_update.sh") {
        ParametriScript p = parametri_script(percorsi_, pacchetto_, pid);
        p.script = (app_ / nome_script).string();
        scrivi_file(p.script, script_sh(p));
        return p.script;
    }

    // The package unpacked into the staging folder by the program, then its script.
    fs::path prepara(const std::string& launcher = LAUNCHER_NUOVO,
                     const std::string& radice = "Quillmere/") {
        EXPECT_TRUE(scrivi_zip(pacchetto_, {{radice + "Quillmere", launcher, false, true},
                                            {radice + "_internal/nuovo.txt", "n"},
                                            marcatore_build(quillmere::VERSIONE_LAB + 1, radice)}));
        scrivi_file(fs::path(pacchetto_.string() + ".sha256"), "abc\n");
        prepara_installazione(pacchetto_, percorsi_);
        return scrivi_script(pid_terminato());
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

    static std::unique_ptr<QProcess> avvia_script(const fs::path& script,
                                                  const QString& interruzione = {}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.remove(QStringLiteral("DISPLAY"));
        ambiente.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (!interruzione.isEmpty()) {
            ambiente.insert(QStringLiteral("QUILLMERE_PROVA_INTERRUZIONE"), interruzione);
        }
        p->setProcessEnvironment(ambiente);
        p->start(QStringLiteral("/bin/sh"), {QString::fromStdString(script.string())});
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }

    // The exit code, or -1 for a script killed.
    static int esegui_script(const fs::path& script, const QString& interruzione = {}) {
        auto p = avvia_script(script, interruzione);
        EXPECT_TRUE(p->waitForFinished(60000));
        return p->exitStatus() == QProcess::CrashExit ? -1 : p->exitCode();
    }

    void nulla_rimasto() const {
        for (const char* via :
             {"Quillmere.bak", "Quillmere.bak.tmp", "_internal.bak", "Quillmere_update_staging",
              "Quillmere_update.lockdir", "Quillmere_update.sh", "Quillmere_update.stato",
              "Quillmere_update.avviato"}) {
            EXPECT_FALSE(fs::exists(app_ / via)) << via;
        }
        EXPECT_FALSE(fs::exists(pacchetto_));
        EXPECT_FALSE(fs::exists(pacchetto_.string() + ".sha256"));
    }

    void installazione_intatta() const {
        EXPECT_EQ(leggi_file(app_ / "Quillmere"), LAUNCHER_VECCHIO);
        EXPECT_TRUE(fs::exists(app_ / "_internal" / "vecchio.txt"));
        EXPECT_FALSE(fs::exists(app_ / "_internal" / "nuovo.txt"));
        EXPECT_FALSE(fs::exists(app_ / "Quillmere.bak"));
        EXPECT_FALSE(fs::exists(app_ / "_internal.bak"));
    }

    void aggiornata() const {
        EXPECT_EQ(leggi_file(app_ / "Quillmere"), LAUNCHER_NUOVO);
        EXPECT_TRUE(fs::exists(app_ / "_internal" / "nuovo.txt"));
        EXPECT_FALSE(fs::exists(app_ / "_internal" / "vecchio.txt"));
        nulla_rimasto();
        EXPECT_TRUE(fs::exists(app_ / "avviato.txt")) << "il nuovo launcher non e' partito";
        EXPECT_FALSE(fs::exists(app_ / "Quillmere_aggiornamento_bloccato.txt"));
    }

    std::string log_fallimento() const {
        return leggi_file(app_ / "Quillmere_aggiornamento_bloccato.txt");
    }

    QTemporaryDir cartella_;
    fs::path radice_, app_, pacchetto_;
    PercorsiAggiornamento percorsi_;
};

// The named steps of the script, each a point where a kill is tried.
std::vector<std::string> passi_script() {
    std::vector<std::string> passi;
    const std::string testo = MODELLO_SCRIPT_SH;
    for (auto pos = testo.find("passo "); pos != std::string::npos;
         pos = testo.find("passo ", pos + 1)) {
        const auto fine = testo.find('\n', pos);
        const std::string nome = testo.substr(pos + 6, fine - pos - 6);
        if (nome.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") == std::string::npos &&
            std::find(passi.begin(), passi.end(), nome) == passi.end()) {
            passi.push_back(nome);
        }
    }
    return passi;
}

} // namespace

TEST(ScriptBat, MatchesTheGoldenFile) {
    ParametriScript p;
    p.app = "C:\\Users\\Mario 100%\\AppData\\Local\\Programs\\Quillmere";
    p.pacchetto = "C:\\Users\\Mario 100%\\AppData\\Local\\Quillmere\\updates\\Quillmere_nuovo.zip";
    p.staging = p.app + "\\Quillmere_update_staging";
    p.stato = p.app + "\\Quillmere_update.stato";
    p.conferma = p.app + "\\Quillmere_update.avviato";
    p.launcher = p.app + "\\Quillmere.exe";
    p.log_fallimento = p.app + "\\Quillmere_aggiornamento_bloccato.txt";
    p.lock = p.app + "\\Quillmere_update.lockdir";
    p.script = p.app + "\\Quillmere_update.bat";
    p.pid = 4242;
    const std::string testo = script_bat(p);
    const std::string atteso =
        leggi_file(fs::path(QUILLMERE_SOURCE_DIR) / "tests/account/dati/script_riavvio_atteso.bat");
    if (testo != atteso) {
        const fs::path ottenuto = fs::path(::testing::TempDir()) / "script_riavvio_ottenuto.bat";
        scrivi_file(ottenuto, testo);
        ADD_FAILURE() << "lo script differisce dal file atteso; il testo ottenuto e' in "
                      << ottenuto;
    }
    // Every line ends in CRLF, as the command interpreter wants.
    for (std::size_t i = testo.find('\n'); i != std::string::npos; i = testo.find('\n', i + 1)) {
        ASSERT_GT(i, 0u);
        ASSERT_EQ(testo[i - 1], '\r') << "a capo senza CR alla posizione " << i;
    }
}

TEST(ScriptBat, PathsThatTheScriptCannotCarryAreRefused) {
    for (const std::string& cattivo : {std::string("C:\\a\"b"), std::string("C:\\a\r\nb")}) {
        ParametriScript p;
        p.app = cattivo;
        p.pacchetto = p.staging = p.stato = p.conferma = p.launcher = p.log_fallimento = p.lock =
            p.script = "C:\\x";
        EXPECT_THROW(script_bat(p), ErroreAggiornamento);
        EXPECT_THROW(script_sh(p), ErroreAggiornamento);
    }
}

TEST_F(ScriptShTest, SwapsLauncherAndRuntimeFlatteningTheRootFolderAndRestarts) {
    for (const std::string radice : {"Quillmere/", ""}) {
        SCOPED_TRACE("radice: '" + radice + "'");
        SetUp();
        EXPECT_EQ(esegui_script(prepara(LAUNCHER_NUOVO, radice)), 0);
        aggiornata();
    }
}

TEST_F(ScriptShTest, WaitsForTheProgramAndASecondRunStopsAtTheLock) {
    const fs::path script = prepara();
    QProcess programma;
    programma.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(programma.waitForStarted());
    const long long pid = programma.processId();

    auto primo = avvia_script(scrivi_script(pid));
    ASSERT_TRUE(attendi_senza_eventi(
        [&] { return fs::exists(app_ / "Quillmere_update.lockdir" / "proprietario"); },
        std::chrono::seconds(10)));
    // A second script while the first one waits: it ends at once and touches nothing.
    EXPECT_EQ(esegui_script(scrivi_script(pid, "secondo.sh")), 0);
    EXPECT_TRUE(fs::exists(app_ / "Quillmere_update.lockdir"));
    EXPECT_TRUE(fs::exists(app_ / "Quillmere_update_staging" / "Quillmere"));
    EXPECT_TRUE(fs::exists(app_ / "secondo.sh"));
    EXPECT_FALSE(primo->waitForFinished(1500)) << "il primo script non ha atteso il programma";
    installazione_intatta();

    programma.kill();
    programma.waitForFinished();
    ASSERT_TRUE(primo->waitForFinished(30000));
    EXPECT_EQ(primo->exitCode(), 0);
    aggiornata();
}

TEST_F(ScriptShTest, ALockWhoseOwnerIsGoneOrAnotherProcessIsTakenOver) {
    // Recorded owners: one that ended, and a live process id with another start (reused).
    const std::string vivo = std::to_string(QCoreApplication::applicationPid());
    for (const std::string& proprietario :
         {std::to_string(pid_terminato()) + " 12345", vivo + " 1", std::string()}) {
        SCOPED_TRACE("proprietario: '" + proprietario + "'");
        SetUp();
        const fs::path script = prepara();
        fs::create_directories(app_ / "Quillmere_update.lockdir");
        if (!proprietario.empty()) {
            scrivi_file(app_ / "Quillmere_update.lockdir" / "proprietario", proprietario + "\n");
        }
        EXPECT_EQ(esegui_script(script), 0);
        aggiornata();
    }
}

TEST_F(ScriptShTest, ANewLauncherThatNeverSaysItStartedGetsTheOldTreeBack) {
    EXPECT_EQ(esegui_script(prepara(LAUNCHER_GUASTO)), 1);
    installazione_intatta();
    nulla_rimasto();
    EXPECT_NE(log_fallimento().find(" - Aggiornamento annullato: la nuova versione non si e' "
                                    "avviata.\nRipristinata la versione precedente.\n\n"),
              std::string::npos)
        << log_fallimento();
}

// A kill at each named step, then the script started again: the tree always has a launcher,
// and ends as the new build that has started, or as the old one when the new one never said
// it started.
class ScriptShInterrotto : public ScriptShTest,
                           public ::testing::WithParamInterface<std::string> {};

TEST_P(ScriptShInterrotto, AKillAtThisStepThenAnotherRunEndsWithAWorkingTree) {
    for (const bool guasto : {false, true}) {
        SCOPED_TRACE(guasto ? "nuovo launcher guasto" : "nuovo launcher buono");
        SetUp();
        const fs::path script = prepara(guasto ? LAUNCHER_GUASTO : LAUNCHER_NUOVO);
        const int primo = esegui_script(script, QString::fromStdString(GetParam()));
        EXPECT_TRUE(fs::is_regular_file(app_ / "Quillmere")) << "nessun launcher dopo l'arresto";
        if (primo == -1) {
            EXPECT_GE(esegui_script(script), 0);
        }
        if (guasto) {
            installazione_intatta();
            nulla_rimasto();
            EXPECT_NE(log_fallimento().find("la nuova versione non si e' avviata"),
                      std::string::npos);
        } else {
            aggiornata();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(OgniPasso, ScriptShInterrotto, ::testing::ValuesIn(passi_script()),
                         [](const auto& info) { return info.param; });
