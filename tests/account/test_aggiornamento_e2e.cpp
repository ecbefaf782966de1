// End to end on this system: an installation made by the packaging script in a temporary
// folder, the real sign-in service refusing its build, a package server on 127.0.0.1; the
// installed program updates itself and the restarted copy runs from the new content,
// checked from outside.

#include "account/auto_update.h"
#include "account/pacchetti_test.h"
#include "account/script_riavvio.h"
#include "account/server_finto.h"
#include "base/versione.h"
#include "servizio_locale.h"
#include "support/attese.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

#include <QProcess>
#include <QTemporaryDir>

namespace fs = std::filesystem;
using namespace quillmere::test;

namespace {

// Each step of the installed program (start, sign-in, download and verification, swap and
// restart) takes tens of seconds under the sanitizers on a busy machine: waiting for one is
// bounded this generously.
constexpr std::chrono::seconds ATTESA_PROGRAMMA{90};

// A process running the executable at `percorso`, other than `escluso`.
std::optional<pid_t> processo_da(const fs::path& percorso, qint64 escluso) {
    std::error_code err;
    for (const auto& voce : fs::directory_iterator("/proc", err)) {
        const std::string nome = voce.path().filename().string();
        if (nome.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const fs::path exe = fs::read_symlink(voce.path() / "exe", err);
        if (!err && exe == percorso && std::stoll(nome) != escluso) {
            return static_cast<pid_t>(std::stoll(nome));
        }
    }
    return std::nullopt;
}

void termina(pid_t pid) {
    ::kill(pid, SIGTERM);
    if (!attendi_senza_eventi([pid] { return ::kill(pid, 0) != 0; }, std::chrono::seconds(5))) {
        ::kill(pid, SIGKILL);
    }
}

bool esegui(const QString& programma, const QStringList& argomenti, const QString& cartella = {}) {
    QProcess p;
    p.setWorkingDirectory(cartella);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programma, argomenti);
    const bool finito = p.waitForFinished(120000);
    if (!finito || p.exitCode() != 0) {
        ADD_FAILURE() << programma.toStdString() << ": " << p.readAll().toStdString();
        return false;
    }
    return true;
}

void copia_albero(const fs::path& da, const fs::path& a) {
    fs::create_directories(a);
    fs::copy(da, a, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

// Serves the package once; later requests get 404, so that the restarted build stays in
// its sign-in window with the failure instead of updating again.
ServerFinto::Gestore una_volta(std::string corpo, std::atomic<int>& richieste) {
    return [corpo, &richieste](const httplib::Request&, httplib::Response& res) {
        if (richieste.fetch_add(1) == 0) {
            res.set_content(corpo, "application/zip");
        } else {
            res.status = 404;
            res.set_content("non trovato", "text/plain");
        }
    };
}

class AggiornamentoE2E : public ::testing::Test {
protected:
    // The packaging script runs once: the installed tree and a newer package.
    static void SetUpTestSuite() {
        pacchetti_ = new QTemporaryDir();
        const fs::path radice = pacchetti_->path().toStdString();
        const QString build = QString::fromStdString(fs::path(QUILLMERE_BIN_DIR).parent_path());
        if (!esegui(QStringLiteral(QUILLMERE_SOURCE_DIR "/scripts/pacchetto"),
                    {build, QString::fromStdString((radice / "pacchetto").string())})) {
            return;
        }
        // The successor: the same tree with a file of its own.
        copia_albero(radice / "pacchetto" / "Quillmere", radice / "nuova");
        scrivi_file(radice / "nuova" / "_internal" / "nuova_build.txt", "123\n");
        // A later build than the installed one, or the package is refused.
        scrivi_file(radice / "nuova" / "_internal" / ".quillmere-installata",
                    marcatore_build(quillmere::VERSIONE_LAB + 1).contenuto);
        if (esegui(QStringLiteral("zip"), {"-q", "-r", "-0", "../nuova.zip", "."},
                   QString::fromStdString((radice / "nuova").string()))) {
            nuova_ = new std::string(leggi_file(radice / "nuova.zip"));
        }
    }
    static void TearDownTestSuite() {
        delete nuova_;
        nuova_ = nullptr;
        delete pacchetti_;
        pacchetti_ = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(nuova_, nullptr) << "pacchetto non preparato";
        ASSERT_GE(nuova_->size(), 5242880u);
        ASSERT_TRUE(cartella_.isValid());
        const fs::path radice = cartella_.path().toStdString();
        app_ = radice / "Programmi" / "Quillmere";
        copia_albero(fs::path(pacchetti_->path().toStdString()) / "pacchetto" / "Quillmere", app_);
        dati_ = radice / "dati";
        fs::create_directories(dati_ / "Quillmere");
    }

    void TearDown() override {
        if (riavviato_) {
            termina(*riavviato_);
        }
        if (programma_ && programma_->state() != QProcess::NotRunning) {
            programma_->kill();
            programma_->waitForFinished(5000);
        }
    }

    fs::path launcher() const { return app_ / "Quillmere"; }
    fs::path pacchetto_scaricato() const {
        return dati_ / "Quillmere" / "updates" / "Quillmere_nuovo.zip";
    }

    void configura(const std::string& servizio, bool sessione_ricordata) {
        scrivi_file(dati_ / "Quillmere" / "vornic_config_lab.json",
                    "{\n  \"auth_api_url\": \"" + servizio + "\"\n}\n");
        if (sessione_ricordata) {
            scrivi_file(dati_ / "Quillmere" / "sessione_lab.json",
                        "{\n  \"email\": \"mario@esempio.it\",\n  \"token\": \"tok-vecchio\",\n"
                        "  \"scade_il\": null\n}\n");
        }
    }

    void avvia_installata() {
        programma_ = std::make_unique<QProcess>();
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert("LOCALAPPDATA", QString::fromStdString(dati_.string()));
        ambiente.insert("QT_QPA_PLATFORM", "offscreen");
        ambiente.insert("QUILLMERE_DEPOSITO_CHIAVE", "file");
        ambiente.remove("DISPLAY");
        ambiente.remove("WAYLAND_DISPLAY");
        programma_->setProcessEnvironment(ambiente);
        programma_->setProcessChannelMode(QProcess::MergedChannels);
        programma_->start(QString::fromStdString(launcher().string()), {});
        ASSERT_TRUE(programma_->waitForStarted(10000));
    }

    // Reads the running program's output into `uscita` until `riga` shows in it.
    bool attendi_riga(const std::string& riga, std::chrono::seconds limite, std::string& uscita) {
        return attendi_senza_eventi(
            [&] {
                programma_->waitForReadyRead(100);
                uscita += programma_->readAll().toStdString();
                return uscita.find(riga) != std::string::npos;
            },
            limite);
    }

    // The installed program ends by itself after starting the install script.
    void attendi_uscita() {
        const auto ms = std::chrono::milliseconds(ATTESA_PROGRAMMA).count();
        ASSERT_TRUE(programma_->waitForFinished(static_cast<int>(ms)))
            << programma_->readAll().toStdString();
        uscita_ = programma_->readAll().toStdString();
        EXPECT_EQ(programma_->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(programma_->exitCode(), 0) << uscita_;
        EXPECT_NE(uscita_.find("[auto_update] Script di aggiornamento avviato"), std::string::npos)
            << uscita_;
    }

    // The installed program ends by itself after starting a script already there.
    void attendi_uscita_senza_script_nuovo() {
        const auto ms = std::chrono::milliseconds(ATTESA_PROGRAMMA).count();
        ASSERT_TRUE(programma_->waitForFinished(static_cast<int>(ms)))
            << programma_->readAll().toStdString();
        uscita_ = programma_->readAll().toStdString();
        EXPECT_EQ(programma_->exitCode(), 0) << uscita_;
    }

    // Files swapped, everything of the script gone, a new process from the installation.
    void aggiornata_e_riavviata() {
        const qint64 vecchio = programma_->processId();
        EXPECT_TRUE(attendi_senza_eventi(
            [&] {
                riavviato_ = processo_da(launcher(), vecchio);
                // The script deletes itself last.
                return riavviato_ && !fs::exists(app_ / "Quillmere_update.lockdir") &&
                       !fs::exists(app_ / "Quillmere_update.sh");
            },
            ATTESA_PROGRAMMA))
            << "nessun processo riavviato dall'installazione";
        EXPECT_EQ(leggi_file(app_ / "_internal" / "nuova_build.txt"), "123\n");
        EXPECT_TRUE(fs::exists(app_ / "_internal" / ".quillmere-installata"));
        EXPECT_TRUE(fs::exists(app_ / "_internal" / "assets" / "quillmere.png"));
        for (const char* via : {"Quillmere.bak", "_internal.bak", "Quillmere_update_staging",
                                "Quillmere_update.lockdir", "Quillmere_update.sh",
                                "Quillmere_aggiornamento_bloccato.txt"}) {
            EXPECT_FALSE(fs::exists(app_ / via)) << via;
        }
    }

    // The downloaded package and its digest are gone. A restarted build that signs in again
    // writes its own download there for a moment, so this is looked at once it is done.
    void nessun_pacchetto_rimasto() {
        EXPECT_FALSE(fs::exists(pacchetto_scaricato()));
        EXPECT_FALSE(fs::exists(pacchetto_scaricato().string() + ".sha256"));
    }

    std::string log_riavviato() const {
        return leggi_file(dati_ / "Quillmere" / "gui_client_log.txt");
    }

    static QTemporaryDir* pacchetti_;
    static std::string* nuova_;
    QTemporaryDir cartella_;
    fs::path app_, dati_;
    std::unique_ptr<QProcess> programma_;
    std::optional<pid_t> riavviato_;
    std::string uscita_;
};

QTemporaryDir* AggiornamentoE2E::pacchetti_ = nullptr;
std::string* AggiornamentoE2E::nuova_ = nullptr;

} // namespace

TEST_F(AggiornamentoE2E, ARefusedBuildDownloadsVerifiesSwapsAndRestartsAsTheNewContent) {
    std::atomic<int> richieste{0};
    ServerFinto pacchetti(una_volta(*nuova_, richieste));
    ServizioLocale servizio({}, {"--build-minima", "123", "--url-download",
                                 QString::fromStdString(pacchetti.url() + "/Quillmere.zip"),
                                 "--sha256-pacchetto", QString::fromStdString(sha256_di(*nuova_))});
    ASSERT_TRUE(servizio.avviato());
    configura(servizio.url(), true);

    avvia_installata();
    attendi_uscita();
    aggiornata_e_riavviata();
    // The restarted build signs in again, is refused again and stays in its window.
    EXPECT_TRUE(attendi_senza_eventi(
        [&] {
            return log_riavviato().find("[login_dialog] Aggiornamento automatico non riuscito: "
                                        "Scaricamento non riuscito: HTTP 404") != std::string::npos;
        },
        ATTESA_PROGRAMMA))
        << log_riavviato();
    nessun_pacchetto_rimasto();
    EXPECT_EQ(richieste.load(), 2);
    ASSERT_TRUE(riavviato_.has_value());
    EXPECT_EQ(::kill(*riavviato_, 0), 0) << "il programma riavviato non e' piu' in esecuzione";
}

TEST_F(AggiornamentoE2E, ACorruptedPackageNeverReplacesAnything) {
    std::string corrotto = *nuova_;
    corrotto[corrotto.size() / 2] ^= 0x5a;
    std::atomic<int> richieste{0};
    ServerFinto pacchetti(una_volta(corrotto, richieste));
    ServizioLocale servizio({}, {"--build-minima", "123", "--url-download",
                                 QString::fromStdString(pacchetti.url() + "/Quillmere.zip"),
                                 "--sha256-pacchetto", QString::fromStdString(sha256_di(*nuova_))});
    ASSERT_TRUE(servizio.avviato());
    configura(servizio.url(), true);
    const std::string launcher_prima = leggi_file(launcher());

    avvia_installata();
    std::string uscita;
    EXPECT_TRUE(attendi_riga("[login_dialog] Aggiornamento automatico non riuscito: Verifica "
                             "del pacchetto non riuscita",
                             ATTESA_PROGRAMMA, uscita))
        << uscita;
    // Still the old program, in its sign-in window, with nothing of an update left behind.
    EXPECT_EQ(programma_->state(), QProcess::Running);
    EXPECT_FALSE(fs::exists(app_ / "_internal" / "nuova_build.txt"));
    EXPECT_TRUE(leggi_file(launcher()) == launcher_prima);
    EXPECT_FALSE(fs::exists(pacchetto_scaricato()));
    EXPECT_FALSE(fs::exists(app_ / "Quillmere_update.sh"));
    EXPECT_FALSE(fs::exists(app_ / "Quillmere_update.lockdir"));
    EXPECT_EQ(richieste.load(), 1);
}

TEST_F(AggiornamentoE2E, APackageLeftByAnInterruptedRunIsInstalledBeforeTheSignIn) {
    // No service at all: the resume comes before any request.
    configura("http://127.0.0.1:9", false);
    scrivi_file(pacchetto_scaricato(), *nuova_);
    scrivi_file(pacchetto_scaricato().string() + ".sha256", sha256_di(*nuova_) + "\n");

    avvia_installata();
    attendi_uscita();
    EXPECT_NE(uscita_.find("[auto_update] Aggiornamento pendente trovato"), std::string::npos)
        << uscita_;
    aggiornata_e_riavviata();
    // Signed out and no service: the restarted build downloads nothing.
    nessun_pacchetto_rimasto();
}

TEST_F(AggiornamentoE2E, APendingPackageThatFailsItsDigestIsDeletedAndStartUpGoesOn) {
    configura("http://127.0.0.1:9", false);
    scrivi_file(pacchetto_scaricato(), *nuova_);
    scrivi_file(pacchetto_scaricato().string() + ".sha256", std::string(64, 'c') + "\n");

    avvia_installata();
    std::string uscita;
    EXPECT_TRUE(attendi_riga("[auto_update] Ripresa aggiornamento pendente non riuscita: "
                             "Verifica del pacchetto non riuscita",
                             ATTESA_PROGRAMMA, uscita))
        << uscita;
    EXPECT_FALSE(programma_->waitForFinished(1500)) << "la ripresa fallita ha chiuso il programma";
    EXPECT_FALSE(fs::exists(pacchetto_scaricato()));
    EXPECT_FALSE(fs::exists(app_ / "_internal" / "nuova_build.txt"));
}

TEST_F(AggiornamentoE2E, AnUpdateKilledBetweenTheRenamesOfTheRuntimeIsFinishedByTheNextStart) {
    configura("http://127.0.0.1:9", false);
    scrivi_file(pacchetto_scaricato(), *nuova_);
    const auto percorsi =
        quillmere::account::calcola_percorsi_aggiornamento(launcher(), dati_ / "Quillmere");
    quillmere::account::prepara_installazione(pacchetto_scaricato(), percorsi);
    // The program the script waits for has already ended.
    QProcess vero;
    vero.start("/bin/true");
    ASSERT_TRUE(vero.waitForStarted(10000));
    const long long finito = vero.processId();
    ASSERT_TRUE(vero.waitForFinished(10000));
    scrivi_file(percorsi.script, quillmere::account::script_sh(quillmere::account::parametri_script(
                                     percorsi, pacchetto_scaricato(), finito)));
    // Killed once the old runtime is aside and before the new one is in its place.
    QProcess script;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("QUILLMERE_PROVA_INTERRUZIONE", "runtime_da_parte");
    script.setProcessEnvironment(ambiente);
    script.start("/bin/sh", {QString::fromStdString(percorsi.script.string())});
    ASSERT_TRUE(script.waitForFinished(30000));
    ASSERT_EQ(script.exitStatus(), QProcess::CrashExit);
    ASSERT_FALSE(fs::exists(app_ / "_internal"));

    // The old launcher, without its runtime, starts the script again and leaves.
    avvia_installata();
    attendi_uscita_senza_script_nuovo();
    EXPECT_NE(uscita_.find("[auto_update] Ripresa di un aggiornamento interrotto."),
              std::string::npos)
        << uscita_;
    aggiornata_e_riavviata();
    nessun_pacchetto_rimasto();
}
