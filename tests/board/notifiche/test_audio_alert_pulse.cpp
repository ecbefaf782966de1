/*
 * Plays sounds through a real but silent PulseAudio server to check that a broken file falls back
 * to the tone and a good one does not. One server is started for the whole suite; if it cannot
 * start or answer, its reason is stored and the tests are skipped instead of failing. Each case
 * writes its own file, plays it to the end and searches the captured output for the fallback
 * message. The environment must point at the private server before Qt Multimedia is first asked
 * for a device.
 */
#include "board/notifiche/audio_alert.h"
#include "board/notifiche/catalogo_suoni.h"
#include "support/attese.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

#include <QAudioDevice>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace quillmere;
using namespace quillmere::board;

namespace {

// A private sound server with a null sink, in its own 0700 folder: the client finds it only
// through the socket there, so it is never the user's.
class ServerAudioTest final {
public:
    // The constructor reports failure through `motivo_` rather than by throwing, and returns
    // early, so the destructor must cope with a process that never started.
    ServerAudioTest() {
        const QString eseguibile = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        const QString cli = QStandardPaths::findExecutable(QStringLiteral("pactl"));
        if (eseguibile.isEmpty() || cli.isEmpty()) {
            motivo_ = "pulseaudio o pactl non installati";
            return;
        }
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        socket_ = dir_.filePath(QStringLiteral("pulse.sock"));
        // These variables are set in the test process itself, because the audio client runs here.
        // The server inherits them through the copy of the environment taken just below, so they
        // must be set first.
        qputenv("XDG_RUNTIME_DIR", dir_.path().toUtf8());
        qputenv("PULSE_RUNTIME_PATH", dir_.filePath(QStringLiteral("pulse")).toUtf8());
        qputenv("PULSE_SERVER", ("unix:" + socket_).toUtf8());
        auto ambiente = QProcessEnvironment::systemEnvironment();
        // HOME changes only in the copy for the child, which keeps the server away from the user's
        // configuration while this process keeps its own.
        ambiente.insert(QStringLiteral("HOME"), dir_.path());
        processo_.setProcessEnvironment(ambiente);
        processo_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // With -n the server loads no default script, so it has just the two modules named here.
        // It stays in the foreground to remain our child, and the idle time of -1 stops it from
        // leaving between sounds.
        processo_.start(eseguibile,
                        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                         QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                         QStringLiteral("--log-level=error"),
                         QStringLiteral("--load=module-null-sink"),
                         QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 "
                                        "socket=") +
                             socket_});
        if (!processo_.waitForStarted()) {
            motivo_ = "pulseaudio non parte: " + processo_.errorString().toStdString();
            return;
        }
        // A started process does not yet have its socket open, so it is probed until it answers or
        // ten seconds pass.
        const bool pronto =
            test::attendi_senza_eventi([&] { return risponde(cli); }, std::chrono::seconds(10));
        if (!pronto) {
            motivo_ = "pulseaudio non risponde sul socket della prova";
        }
    }

    // The server gets five seconds to stop politely before it is killed. The final wait reaps it,
    // so the process is gone before its folder is removed.
    ~ServerAudioTest() {
        processo_.terminate();
        if (!processo_.waitForFinished(5000)) {
            processo_.kill();
            processo_.waitForFinished();
        }
    }

    ServerAudioTest(const ServerAudioTest&) = delete;
    ServerAudioTest& operator=(const ServerAudioTest&) = delete;

    // Empty when the server is ready.
    const std::string& motivo() const { return motivo_; }

private:
    // The server that answers reports our socket as its address and is our child, still alive.
    bool risponde(const QString& cli) {
        // Checked on each probe, so a server that died at startup is never taken for a ready one.
        if (processo_.state() != QProcess::Running) {
            return false;
        }
        QProcess sonda;
        sonda.start(cli, {QStringLiteral("info")});
        // The probe has its own limit of three seconds, so a client that hangs counts as no
        // answer.
        if (!sonda.waitForFinished(3000) || sonda.exitCode() != 0) {
            return false;
        }
        return sonda.readAllStandardOutput().contains(("Server String: unix:" + socket_).toUtf8());
    }

    // Declared before `processo_` and so destroyed after it: the folder with the socket outlives
    // the server.
    QTemporaryDir dir_;
    QString socket_;
    QProcess processo_;
    std::string motivo_;
};

class AudioAlertSuServer : public ::testing::Test {
protected:
    // The server is shared because starting it is slow compared with a test. It is released
    // explicitly at the end of the suite rather than during static destruction.
    static void SetUpTestSuite() { server_ = std::make_unique<ServerAudioTest>(); }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        // The server's reason is checked before Qt is asked for a device, so the query is made
        // only when there is a server to find. Skipping in SetUp also prevents the test body from
        // running.
        if (!server_->motivo().empty()) {
            GTEST_SKIP() << server_->motivo();
        }
        if (QMediaDevices::defaultAudioOutput().isNull()) {
            GTEST_SKIP() << "Qt Multimedia non vede l'uscita del server di prova";
        }
    }

    void TearDown() override { qunsetenv("WINDIR"); }

    // A media folder of its own each time: the samples are cached by file name.
    QString scrivi_tada(const QByteArray& dati) {
        // Replacing the pointer deletes the previous folder, so a path returned earlier is no
        // longer valid after the next call.
        windir_ = std::make_unique<QTemporaryDir>();
        QDir(windir_->path()).mkpath(QStringLiteral("Media"));
        qputenv("WINDIR", windir_->path().toUtf8());
        const QString percorso = windir_->filePath(QStringLiteral("Media/tada.wav"));
        QFile f(percorso);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dati);
        return percorso;
    }

    // Plays `tada` until the sound ends and returns what was logged meanwhile.
    std::string suona_tada() {
        AudioAlert audio;
        testing::internal::CaptureStdout();
        audio.suona(QStringLiteral("tada"));
        // The start is awaited first: before it, "not playing" is already true and the second wait
        // would end at once.
        const bool partito = test::attendi_con_eventi([&] { return audio.in_riproduzione(); });
        const bool finito = test::attendi_con_eventi([&] { return !audio.in_riproduzione(); });
        // The capture ends before the checks, so it is closed even when they fail and the text can
        // be shown with them.
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(audio.avviati(), 1);
        EXPECT_TRUE(partito) << log;
        EXPECT_TRUE(finito) << log;
        return log;
    }

    static inline std::unique_ptr<ServerAudioTest> server_;
    std::unique_ptr<QTemporaryDir> windir_;
};

TEST_F(AudioAlertSuServer, UnFileGuastoRipiegaSulTonoEUnoBuonoNo) {
    struct Caso {
        const char* nome;
        QByteArray dati;
        bool ripiega;
    };
    const Caso casi[] = {
        {"non una wave", QByteArray(4096, 'x'), true},
        {"intestazione troncata", onda_tono().left(16), true},
        {"wave valida", onda_tono(), false},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Building the expected text also writes the file and sets WINDIR, so this must come
        // before `suona_tada`. The path in the message ties it to this case's file.
        const std::string atteso = "[audio_alert] Riproduzione di " +
                                   scrivi_tada(caso.dati).toStdString() +
                                   " non riuscita, suono il tono.";
        const std::string log = suona_tada();
        // Comparing the two booleans covers both directions: the valid wave fails the test if the
        // message does appear.
        EXPECT_EQ(log.find(atteso) != std::string::npos, caso.ripiega) << log;
    }
}

} // namespace
