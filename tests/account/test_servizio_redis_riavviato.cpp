// The local service and a listening client, two real processes, across a restart of a Redis
// server that keeps its users only in memory (no ACL file).

#include "account/lab_auth.h"
#include "feed/redis_subscriber.h"
#include "platform/deposito_chiave.h"
#include "servizio_locale.h"
#include "support/attese.h"
#include "supporto_feed.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <sqlite3.h>
#include <sstream>
#include <thread>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <QUrl>

namespace fs = std::filesystem;
using namespace quillmere::account;
using quillmere::feed::RedisSubscriber;
using quillmere::feed::Surebet;
using quillmere::test::redis_con_url;
using quillmere::test::ServizioLocale;

namespace {

// Starts the local account service with its Redis server, opens sessions for one user, restarts
// Redis and checks that the live sessions can log in again while a closed one stays shut out. A
// listener runs on its own thread, and the test follows it through its log, its received ids and
// its refusals. The restart must come after the listener is connected, and the checks after the
// service has logged that Redis is back. A second test runs the server program on a database
// without the password-hash column and reads the rows back through SQLite.
const ServizioLocale::Account MARIO{QStringLiteral("mario.rossi@esempio.it"),
                                    QStringLiteral("mario"), QStringLiteral("parola-lunga-1")};

// The service's output reaches its QProcess through the event loop.
constexpr int ATTESA_MS = 20000;
using quillmere::test::attendi_con_eventi;

std::string password_di(const std::string& redis_url) {
    // QUrl returns the password percent-decoded, so it can be compared with the raw bytes in the
    // service's files.
    return QUrl(QString::fromStdString(redis_url)).password().toStdString();
}

std::string sha256(const std::string& testo) {
    // Lowercase hex, 64 characters. The search in the service's files is case-sensitive, so the
    // form has to match what is stored there.
    return QCryptographicHash::hash(QByteArray::fromStdString(testo), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// Every byte the service keeps in its folder (the database with its journal).
std::string stato_del_servizio(const QString& cartella) {
    // The files are joined in whatever order the iterator gives, which is enough for a substring
    // search. The journal matters because SQLite may hold a fresh row there before it reaches the
    // main file.
    std::string tutto;
    for (const auto& voce : fs::recursive_directory_iterator(cartella.toStdString())) {
        if (voce.is_regular_file()) {
            std::ifstream in(voce.path(), std::ios::binary);
            std::ostringstream testo;
            testo << in.rdbuf();
            tutto += testo.str();
        }
    }
    return tutto;
}

bool legge(const std::string& redis_url) {
    return redis_con_url(redis_url, {QStringLiteral("PING")}).contains("PONG");
}

// A client listening on its own thread, as the program's feed does.
class Ascoltatore final {
public:
    Ascoltatore(const fs::path& cartella, const std::string& url) {
        // registro_ can be handed over here because it is declared before subscriber_: it is built
        // earlier and destroyed later.
        auto imp = quillmere::feed::test::impostazioni_veloci(cartella, registro_);
        // As long as the program waits: the service needs a moment to give the user back.
        imp.tempi.tolleranza_rifiuto = RedisSubscriber::Impostazioni{}.tempi.tolleranza_rifiuto;
        subscriber_ = std::make_unique<RedisSubscriber>(std::move(imp));
        subscriber_->configura_redis_url(url);
        // Started last, once the URL is set and the other members are built, because the lambda
        // reaches them through this.
        thread_ = std::thread([this] {
            subscriber_->ascolta(
                [this](Surebet m, const std::string&, bool) {
                    const std::lock_guard lock(mutex_);
                    ricevuti_.push_back(m.value("id", ""));
                },
                100, [this] { return fermo_.load(); },
                [this](const std::string& testo) {
                    const std::lock_guard lock(mutex_);
                    rifiuti_.push_back(testo);
                });
            // Set only after ascolta returns, so finito() tells a listener that gave up from one
            // still running.
            finito_ = true;
        });
    }
    ~Ascoltatore() {
        // The flag must come before the join: ascolta returns when it sees it, and join would
        // otherwise wait on a loop with no reason to end.
        fermo_ = true;
        thread_.join();
    }
    // The thread's lambda holds this, so the object must stay where it was built.
    Ascoltatore(const Ascoltatore&) = delete;
    Ascoltatore& operator=(const Ascoltatore&) = delete;

    bool ha_ricevuto(const std::string& id) const {
        const std::lock_guard lock(mutex_);
        return std::find(ricevuti_.begin(), ricevuti_.end(), id) != ricevuti_.end();
    }
    std::vector<std::string> rifiuti() const {
        const std::lock_guard lock(mutex_);
        // Returns a copy, so the caller can read it after the lock is released.
        return rifiuti_;
    }
    bool finito() const { return finito_; }
    const quillmere::feed::test::RegistroLog& registro() const { return registro_; }

private:
    quillmere::feed::test::RegistroLog registro_;
    std::unique_ptr<RedisSubscriber> subscriber_;
    // Guards both vectors, which the callbacks fill while the test thread reads them; mutable so
    // that the const readers can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> ricevuti_;
    std::vector<std::string> rifiuti_;
    std::atomic<bool> fermo_{false};
    std::atomic<bool> finito_{false};
    std::thread thread_;
};

TEST(ServizioRedisRiavviato, LiveSessionsGetTheirUsersBackAndTheListenerGoesOn) {
    QTemporaryDir dati;
    ASSERT_TRUE(dati.isValid());
    qputenv("LOCALAPPDATA", dati.path().toUtf8());
    quillmere::platform::imposta_deposito_chiave(quillmere::platform::DepositoChiave::file);
    ServizioLocale servizio({MARIO});
    ASSERT_TRUE(servizio.avviato());

    const EsitoAuth accesso = login("mario", MARIO.password.toStdString(), servizio.url());
    ASSERT_TRUE(accesso.ok) << accesso.errore;
    // ripristina_sessione gets only the service's URL, so it depends on the session saved here.
    salva_sessione_locale(*accesso.sessione, true);
    // A restore adds a second password to the same user: both must come back.
    const EsitoAuth ripresa = ripristina_sessione(servizio.url());
    ASSERT_TRUE(ripresa.ok) << ripresa.errore;
    // A session closed before the restart must stay closed.
    const EsitoAuth chiusa = login("mario", MARIO.password.toStdString(), servizio.url());
    ASSERT_TRUE(chiusa.ok) << chiusa.errore;
    logout(servizio.url(), chiusa.sessione->token);

    const std::vector<std::string> vive{accesso.sessione->redis_url, ripresa.sessione->redis_url};
    // The service keeps the hashes of the live passwords, never the passwords.
    const std::string stato = stato_del_servizio(servizio.cartella());
    for (const auto& url : vive) {
        // The two checks need each other: an empty or misread folder would also hold no password,
        // but it would not hold the hash.
        EXPECT_EQ(stato.find(password_di(url)), std::string::npos);
        EXPECT_NE(stato.find(sha256(password_di(url))), std::string::npos);
    }

    // The session URLs name this port. If Redis came back on another one they could not reach it,
    // so that case is skipped below.
    const std::uint16_t porta = servizio.redis().porta();
    // Declared after servizio, so on every exit from the test the listener's thread is joined
    // before the service is torn down.
    Ascoltatore ascoltatore(fs::path(dati.path().toStdString()), ripresa.sessione->redis_url);
    // Without this wait Redis could restart before the listener had connected, and no live
    // connection would be broken.
    ASSERT_TRUE(attendi_con_eventi([&] { return ascoltatore.registro().contiene("in ascolto su"); },
                                   ATTESA_MS));

    ASSERT_TRUE(servizio.redis().riavvia());
    if (servizio.redis().porta() != porta) {
        GTEST_SKIP() << "port taken meanwhile";
    }
    // The users are given back by the service, not by Redis, so a login tried before this log line
    // would race with it.
    ASSERT_TRUE(
        attendi_con_eventi([&] { return servizio.log().contains("Redis ripartito"); }, ATTESA_MS))
        << servizio.log().toStdString();
    for (const auto& url : vive) {
        EXPECT_TRUE(legge(url));
    }
    EXPECT_FALSE(legge(chiusa.sessione->redis_url));

    // The * lets Redis choose the entry's own id; the id inside the payload is the one ha_ricevuto
    // looks for.
    servizio.redis().cli({QStringLiteral("XADD"), QStringLiteral("surebet:eventi"),
                          QStringLiteral("*"), QStringLiteral("payload"),
                          QStringLiteral(R"({"id":"dopo-il-riavvio","gambe":[]})")},
                         ServizioLocale::password_admin());
    EXPECT_TRUE(
        attendi_con_eventi([&] { return ascoltatore.ha_ricevuto("dopo-il-riavvio"); }, ATTESA_MS));
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(ascoltatore.rifiuti().empty()) << ascoltatore.rifiuti().front();
    EXPECT_FALSE(ascoltatore.finito());
}

// A database made before the service kept the password hashes: it opens, keeps its
// sessions (with no hash, so nothing to give back) and takes new ones.
TEST(ServizioRedisRiavviato, AnEarlierDatabaseIsUpgradedInPlace) {
    QTemporaryDir dati;
    ASSERT_TRUE(dati.isValid());
    const std::string file = (dati.path() + "/lab_auth.db").toStdString();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // This table has no hash_redis column, so the query further down can succeed only if the
    // server program has added it.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE sessioni (hash_token TEXT PRIMARY KEY, utente_id INTEGER "
                           "NOT NULL, utente_redis TEXT NOT NULL, scade_il INTEGER NOT NULL);"
                           "INSERT INTO sessioni VALUES ('vecchia', 1, 'qm_vecchio', 4000000000);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before the server program starts, so that this connection holds no lock on the file.
    sqlite3_close(db);

    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(QUILLMERE_BIN_DIR "/lab_auth_server"),
            {QStringLiteral("--dati"), dati.path(), QStringLiteral("--aggiungi-utente"),
             MARIO.email, MARIO.nickname, MARIO.password});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();

    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    std::vector<std::string> righe;
    // In SQLite || gives NULL if either side is NULL, so the expected "vecchia|" means that the
    // new column holds empty text for the old row.
    sqlite3_exec(
        db, "SELECT hash_token || '|' || hash_redis FROM sessioni",
        [](void* uscita, int, char** valori, char**) {
            // sqlite3_exec takes a plain function pointer, so the lambda captures nothing and gets
            // the vector through the void pointer. Returning 0 lets the query go on.
            static_cast<std::vector<std::string>*>(uscita)->emplace_back(valori[0]);
            return 0;
        },
        &righe, nullptr);
    sqlite3_close(db);
    // Exactly one row: the old session survived the upgrade, and adding a user opened no session.
    EXPECT_EQ(righe, std::vector<std::string>{"vecchia|"});
}

} // namespace
