/*
 * Starts copies of the program as child processes and checks that a data folder has one running
 * copy: a second start on the same folder ends with code 0 and the first copy reports it, while
 * another folder gets a copy of its own. The fixture's avvia launches a copy, in_ascolto polls its
 * local socket until it answers, and scrive waits for a text in its output. The socket name comes
 * from the data folder through nome_per, which has a test of its own.
 */
#include "app/ui/istanza_unica.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace fs = std::filesystem;
using quillmere::app::IstanzaUnica;

namespace {

// Copies of the real program in preview mode (no service needed), each with its data
// folder; the local sockets live in the test's own temporary folder.
class IstanzaProcessi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        ASSERT_TRUE(a_.isValid());
        ASSERT_TRUE(b_.isValid());
        // The test process connects to the children's sockets by bare name, which Qt on Unix looks
        // up in the temporary folder, so its TMPDIR must equal the one avvia passes on.
        qputenv("TMPDIR", tmp_.path().toUtf8());
    }
    void TearDown() override {
        // Copies still running are ended here, before the temporary folders are removed with the
        // fixture's members.
        for (auto& p : processi_) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
        qunsetenv("TMPDIR");
    }
    // The process stays owned by processi_; the unique_ptr keeps its address fixed while the
    // vector grows, so a test can hold several pointers. A started process is not yet listening:
    // call in_ascolto before relying on its socket.
    QProcess* avvia(const QTemporaryDir& dati) {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("LOCALAPPDATA", dati.path());
        env.insert("TMPDIR", tmp_.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        auto& p = processi_.emplace_back(std::make_unique<QProcess>());
        p->setProcessEnvironment(env);
        // With the channels merged, scrive finds the text whichever stream it was written to.
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QStringLiteral(QUILLMERE_ESEGUIBILE), {QStringLiteral("--anteprima")});
        EXPECT_TRUE(p->waitForStarted(10000));
        return p.get();
    }
    // This must name the same folder the child works in, or in_ascolto would poll a socket that
    // nobody opens.
    static QString nome(const QTemporaryDir& dati) {
        return IstanzaUnica::nome_per(fs::path(dati.path().toStdString()) / "Quillmere");
    }
    // Ready when its socket answers: the copy is past its start-up guard.
    static bool in_ascolto(const QTemporaryDir& dati, QProcess* p) {
        const QDeadlineTimer limite(30000);
        // The loop also stops when the copy ends, so a failed start does not cost the full 30
        // seconds.
        while (!limite.hasExpired() && p->state() == QProcess::Running) {
            QLocalSocket s;
            s.connectToServer(nome(dati));
            if (s.waitForConnected(200)) {
                return true;
            }
            QThread::msleep(100);
        }
        return false;
    }
    // The text may arrive in pieces, so the output is accumulated before searching. What is read
    // here is gone from the process: a later call cannot find it again.
    static bool scrive(QProcess* p, const QByteArray& testo) {
        const QDeadlineTimer limite(15000);
        QByteArray letto;
        while (!limite.hasExpired()) {
            p->waitForReadyRead(200);
            letto += p->readAll();
            if (letto.contains(testo)) {
                return true;
            }
        }
        return false;
    }

    QTemporaryDir tmp_, a_, b_;
    std::vector<std::unique_ptr<QProcess>> processi_;
};

// Part of the message the first copy writes when a second start reaches it; it has to follow the
// program's wording.
constexpr char PRIMO_PIANO[] = "un secondo avvio sulla stessa cartella";

} // namespace

TEST(IstanzaUnica, IlNomeDipendeSoloDallaCartellaCanonica) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path base = fs::path(dir.path().toStdString());
    fs::create_directories(base / "Quillmere");
    fs::create_directories(base / "altra");
    const QString nome = IstanzaUnica::nome_per(base / "Quillmere");
    struct Caso {
        fs::path cartella;
        bool uguale;
    };
    // The first two rows spell the same folder differently and must give the same name. The last
    // folder does not exist, so a name must also come out for a missing path.
    const Caso casi[] = {
        {base / "." / "Quillmere", true},
        {base / "altra" / ".." / "Quillmere", true},
        {base / "altra", false},
        {base / "Quillmere2", false},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(IstanzaUnica::nome_per(c.cartella) == nome, c.uguale) << c.cartella;
    }
    // Unix socket paths are short: the name must leave room for the temporary folder.
    EXPECT_LE(nome.size(), 48);
}

TEST_F(IstanzaProcessi, UnSecondoAvvioSullaStessaCartellaPortaAvantiIlPrimo) {
    QProcess* primo = avvia(a_);
    // The second copy must not start before the first one listens, or the two would race for the
    // folder and either could win.
    ASSERT_TRUE(in_ascolto(a_, primo)) << primo->readAll().toStdString();

    QProcess* secondo = avvia(a_);
    ASSERT_TRUE(secondo->waitForFinished(30000));
    EXPECT_EQ(secondo->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(secondo->exitCode(), 0);
    EXPECT_TRUE(scrive(primo, PRIMO_PIANO));
    EXPECT_EQ(primo->state(), QProcess::Running);

    // Another data folder is another account: it starts and stays up beside the first.
    QProcess* altro = avvia(b_);
    EXPECT_TRUE(in_ascolto(b_, altro));
    // False is the wanted result: after a second and a half the copy is still running.
    EXPECT_FALSE(altro->waitForFinished(1500));
    EXPECT_EQ(primo->state(), QProcess::Running);
}

TEST_F(IstanzaProcessi, IlSocketDiUnaCopiaCadutaNonBloccaLAvvio) {
    QProcess* caduto = avvia(a_);
    ASSERT_TRUE(in_ascolto(a_, caduto));
    caduto->kill();
    // The wait makes sure the old process is gone before its socket file is checked and a new copy
    // starts.
    ASSERT_TRUE(caduto->waitForFinished(10000));
#ifndef Q_OS_WIN
    // A killed copy leaves its socket file behind.
    EXPECT_TRUE(fs::exists(fs::path(tmp_.path().toStdString()) / nome(a_).toStdString()));
#endif

    // The name is still taken by a dead socket file, so the new copy has to tell it from a live
    // one and take it over.
    QProcess* nuovo = avvia(a_);
    ASSERT_TRUE(in_ascolto(a_, nuovo)) << nuovo->readAll().toStdString();
    EXPECT_FALSE(nuovo->waitForFinished(1500));

    // A further start shows that the socket taken over does its whole job, not merely that it
    // accepts connections.
    QProcess* secondo = avvia(a_);
    ASSERT_TRUE(secondo->waitForFinished(30000));
    EXPECT_EQ(secondo->exitCode(), 0);
    EXPECT_TRUE(scrive(nuovo, PRIMO_PIANO));
}
