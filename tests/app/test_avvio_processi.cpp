/*
 * Runs a helper program in a child process, one mode per run, and checks what it leaves behind:
 * exit status, output streams, and the log and crash report in a temporary data folder. Crashes
 * happen in the child, so the test runner survives them. The fixture creates the folder, esegui
 * starts the helper with its environment pointing there and waits for it to end, and voci then
 * cuts the crash report into entries. One QProcess member serves each run, so the output of a run
 * must be read before the next start.
 */
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string. Binary mode keeps the line ends as
// written, so the tests can compare whole contents.
std::string leggi(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class AvvioProcessi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The helper receives the parent folder in LOCALAPPDATA, while the tests read and write in
        // the Quillmere folder below it. It is created here so that a test can put files there
        // before the first run.
        dati_ = fs::path(dir_.path().toStdString()) / "Quillmere";
        fs::create_directories(dati_);
    }
    // An empty dati stands for the fixture's own folder, and an empty tmp leaves the inherited
    // TMPDIR. The returned pointer is the fixture's member, the same at each call and not to be
    // deleted. A run over 60 seconds records a failure but does not stop the test.
    QProcess* esegui(const QString& modo, const QString& dati = {}, const QString& tmp = {}) {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("LOCALAPPDATA", dati.isEmpty() ? dir_.path() : dati);
        if (!tmp.isEmpty()) {
            env.insert("TMPDIR", tmp);
        }
        // The offscreen platform lets the helper open its windows on a machine without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        processo_.setProcessEnvironment(env);
        processo_.start(QStringLiteral(QUILLMERE_AIUTO_AVVIO), {modo});
        EXPECT_TRUE(processo_.waitForFinished(60000));
        return &processo_;
    }
    // Entries of the crash report: each begins with its dated header line.
    QStringList voci() const {
        const QString testo = QString::fromStdString(leggi(dati_ / "gui_client_crash.txt"));
        // The header pattern takes in the newline before it, so a report with two entries splits
        // into three parts: the empty text before the first header and the two bodies. A missing
        // report gives one empty part, hence an empty list and no failure here; callers must check
        // the size before they index.
        QStringList parti = testo.split(
            QRegularExpression("\n--- \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ---\n"));
        EXPECT_EQ(parti.takeFirst(), "");
        return parti;
    }

    QTemporaryDir dir_;
    fs::path dati_;
    QProcess processo_;
};

} // namespace

TEST_F(AvvioProcessi, SenzaConsoleIlLogVaNelFileInCoda) {
    // The old line proves that the helper appends instead of truncating. The temporary stream
    // closes at the end of the statement, so the text is on disk before the helper starts.
    std::ofstream(dati_ / "gui_client_log.txt") << "riga vecchia\n";
    auto* p = esegui("senza-console");
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_EQ(leggi(dati_ / "gui_client_log.txt"),
              "riga vecchia\n[aiuto] prima riga\n[aiuto] su standard error\n");

    // Without this removal the existence check below would find the log of the previous run.
    fs::remove(dati_ / "gui_client_log.txt");
    p = esegui("con-console");
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_EQ(p->readAllStandardOutput().toStdString(), "[aiuto] prima riga\n");
    EXPECT_FALSE(fs::exists(dati_ / "gui_client_log.txt"));

    // No folder can be written: the lines go to a null writer and nothing fails.
    std::ofstream(dati_ / "file") << "x";
    // A path below a regular file cannot be created as a folder, whatever the user's permissions,
    // so this works even when the tests run as root.
    const QString sotto_file = QString::fromStdString((dati_ / "file" / "sotto").string());
    // The data folder and TMPDIR both point there, so falling back to the temporary folder cannot
    // succeed either.
    p = esegui("senza-console", sotto_file, sotto_file);
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
}

TEST_F(AvvioProcessi, ErroriNeiGestoriDiEventiDuePrimeVociEIlProgrammaProsegue) {
    auto* p = esegui("notify");
    // Reading takes the bytes out of the process, so the text is kept for the several checks
    // below.
    const QString out = p->readAllStandardOutput();
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
    const QString percorso = QString::fromStdString((dati_ / "gui_client_crash.txt").string());
    for (int i = 1; i <= 2; ++i) {
        EXPECT_TRUE(out.contains("BOX Quillmere - Errore|Si e' verificato un errore imprevisto ed "
                                 "e' stato salvato in:\n" +
                                 percorso + "\n\nerrore nel gestore " + QString::number(i) + "\n"))
            << out.toStdString();
    }
    // The third click is reached after two errors, which shows that the event loop went on; the
    // report must still hold two entries.
    EXPECT_TRUE(out.contains("clic 3"));
    const QStringList v = voci();
    ASSERT_EQ(v.size(), 2);
    EXPECT_TRUE(v[0].startsWith("std::runtime_error: errore nel gestore 1\nStack"));
    EXPECT_TRUE(v[1].startsWith("std::runtime_error: errore nel gestore 2\nStack"));
    // The report shows where the error was thrown: the button's handler under notify. The
    // throw site is not traced under AddressSanitizer, which takes __cxa_throw for itself.
#ifndef __SANITIZE_ADDRESS__
    EXPECT_TRUE(v[0].contains("Stack (dove l'errore e' nato):"));
    EXPECT_TRUE(v[0].contains("QAbstractButton::clicked"));
#endif
}

TEST_F(AvvioProcessi, TerminateESegnaliFataliScrivonoUnaVoceConLoStack) {
    // Each row pairs a mode with the text that must open its report entry and also appear on
    // standard error.
    const std::pair<const char*, const char*> casi[] = {
        {"terminate",
         "std::terminate con un errore non gestito: std::runtime_error: guasto in un distruttore"},
        {"segnale", "Segnale fatale: SIGSEGV"},
    };
    for (const auto& [modo, inizio] : casi) {
        // Each mode must leave exactly one entry, so the report of the previous round has to go
        // first. On the first round there is no file and remove simply returns false.
        fs::remove(dati_ / "gui_client_crash.txt");
        auto* p = esegui(modo);
        EXPECT_EQ(p->exitStatus(), QProcess::CrashExit) << modo;
        EXPECT_TRUE(p->readAllStandardError().contains(inizio)) << modo;
        const QStringList v = voci();
        ASSERT_EQ(v.size(), 1) << modo;
        EXPECT_TRUE(v[0].startsWith(inizio)) << v[0].toStdString();
        EXPECT_TRUE(v[0].contains("Stack")) << modo;
        EXPECT_TRUE(v[0].contains("aiuto_avvio")) << v[0].toStdString();
    }
}

// The handler must not allocate: a fault inside malloc still leaves a report, and the
// process ends by the signal instead of hanging.
TEST_F(AvvioProcessi, SegnaleDentroUnAllocazioneScriveLaVoceENonSiBlocca) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer owns the allocator";
#endif
    // This test does not go through esegui because it needs its own time zone and a shorter wait,
    // after which it ends the child itself.
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("LOCALAPPDATA", dir_.path());
    env.insert("TZ", "XYZ-05:30"); // POSIX form: UTC+5:30, no zone files needed
    processo_.setProcessEnvironment(env);
    const QDateTime prima = QDateTime::currentDateTimeUtc();
    processo_.start(QStringLiteral(QUILLMERE_AIUTO_AVVIO), {"segnale-in-malloc"});
    const bool finito = processo_.waitForFinished(15000);
    if (!finito) {
        // A hung child is killed and waited for before the assertion, so a failure leaves no
        // process running.
        processo_.kill();
        processo_.waitForFinished();
    }
    ASSERT_TRUE(finito) << "the crash handler hung";
    EXPECT_EQ(processo_.exitStatus(), QProcess::CrashExit);
    // On Unix, Qt reports the number of the fatal signal as the exit code of a crashed process.
    EXPECT_EQ(processo_.exitCode(), SIGSEGV);
    const QStringList v = voci();
    ASSERT_EQ(v.size(), 1);
    EXPECT_TRUE(v[0].startsWith("Segnale fatale: SIGSEGV")) << v[0].toStdString();
    EXPECT_TRUE(v[0].contains("aiuto_avvio")) << v[0].toStdString();
    // The header's time is formatted by hand: it must be the real one.
    const QString testo = QString::fromStdString(leggi(dati_ / "gui_client_crash.txt"));
    const auto m =
        QRegularExpression("--- (\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d) ---").match(testo);
    ASSERT_TRUE(m.hasMatch());
    QDateTime quando = QDateTime::fromString(m.captured(1), "yyyy-MM-dd HH:mm:ss");
    // The header carries no zone, so its text is first parsed as local time. Setting the zone
    // keeps the clock reading and changes the instant; 5 * 3600 + 30 * 60 is 19800 seconds east,
    // as in the child's TZ. A header written in UTC would miss by those 19800 seconds, far beyond
    // the 10 allowed for start-up.
    quando.setTimeZone(QTimeZone(5 * 3600 + 30 * 60));
    EXPECT_LE(std::abs(quando.secsTo(prima)), 10) << m.captured(1).toStdString();
}
