// A whole sign-in, portfolio sync and logout against the real local service and Redis:
// afterwards no file or log in any of their folders holds a secret in clear text.

#include "account/lab_auth.h"
#include "account/vornic_portafoglio_sync.h"
#include "base/vornic_config.h"
#include "platform/deposito_chiave.h"
#include "portfolio/archivio.h"
#include "portfolio/conti.h"
#include "servizio_locale.h"
#include "support/attese.h"
#include "support/file_prova.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUrl>

namespace fs = std::filesystem;
using namespace quillmere::account;
namespace portfolio = quillmere::portfolio;

namespace {

using quillmere::test::attendi_con_eventi;
using quillmere::test::leggi_file;

// Standard output (where log lines go) into a file, for as long as it lives.
class LogSuFile final {
public:
    explicit LogSuFile(const fs::path& file) {
        // Text still in the buffer belongs to the old destination and must leave before descriptor
        // 1 changes.
        std::fflush(stdout);
        salvato_ = ::dup(STDOUT_FILENO);
        // Append mode keeps earlier content and puts every write at the end. Close-on-exec applies
        // to this descriptor alone: the copy made by dup2 does not inherit it, so child processes
        // write to the file too.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
    }
    ~LogSuFile() {
        // Flushed while descriptor 1 still points to the file, otherwise the last lines would come
        // out on the restored output and escape the search.
        std::fflush(stdout);
        ::dup2(salvato_, STDOUT_FILENO);
        ::close(salvato_);
    }
    // A copy would restore and close the same saved descriptor a second time.
    LogSuFile(const LogSuFile&) = delete;
    LogSuFile& operator=(const LogSuFile&) = delete;

private:
    int salvato_ = -1;
};

// The name goes into the failure messages in place of the value, so a failing test does not print
// the secret itself.
struct Segreto {
    const char* nome;
    std::string valore;
};

// Every regular file under the folders whose bytes contain one of the secrets.
std::vector<std::string> trovati(const std::vector<fs::path>& cartelle,
                                 const std::vector<Segreto>& segreti) {
    std::vector<std::string> esiti;
    for (const auto& cartella : cartelle) {
        for (const auto& voce : fs::recursive_directory_iterator(cartella)) {
            if (!voce.is_regular_file()) {
                continue;
            }
            const std::string testo = leggi_file(voce.path());
            for (const auto& s : segreti) {
                // A plain byte search, which finds a secret only when it is written exactly as it
                // is. An empty value would match every file, so the test first asserts that token
                // and password are not empty. A file with two secrets gives two entries.
                if (testo.find(s.valore) != std::string::npos) {
                    esiti.push_back(std::string(s.nome) + " in " + voce.path().string());
                }
            }
        }
    }
    return esiti;
}

TEST(SegretiInChiaro, AccessoSyncEUscitaNonLascianoSegretiNeiFileENeiLog) {
    QTemporaryDir dati;
    ASSERT_TRUE(dati.isValid());
    const fs::path cartella(dati.path().toStdString());
    qputenv("LOCALAPPDATA", dati.path().toUtf8());
    quillmere::platform::imposta_deposito_chiave(quillmere::platform::DepositoChiave::file);
    const quillmere::test::ServizioLocale::Account mario{
        QStringLiteral("mario@esempio.it"), QStringLiteral("mario"), QStringLiteral("parola-1")};
    quillmere::test::ServizioLocale servizio({mario});
    ASSERT_TRUE(servizio.avviato());

    const std::string chiave_api = "chiave-api-4f1c9e77d2a0";
    std::string token;
    std::string password_redis;
    {
        const LogSuFile log(cartella / "log_client.txt");
        // The results key entered in the settings, then read back at the next start.
        auto config = quillmere::base::carica();
        config["risultati_api_key"] = chiave_api;
        quillmere::base::salva(config);
        ASSERT_EQ(quillmere::base::carica()["risultati_api_key"], chiave_api);

        const EsitoAuth accesso = login("mario", "parola-1", servizio.url());
        ASSERT_TRUE(accesso.ok) << accesso.errore;
        token = accesso.sessione->token;
        password_redis =
            QUrl(QString::fromStdString(accesso.sessione->redis_url)).password().toStdString();
        ASSERT_FALSE(token.empty());
        ASSERT_FALSE(password_redis.empty());
        salva_sessione_locale(*accesso.sessione, true);
        const EsitoAuth ripristino = ripristina_sessione(servizio.url());
        ASSERT_TRUE(ripristino.ok) << ripristino.errore;
        // A restore may hand out a new Redis password: both must stay out of the files.
        password_redis =
            QUrl(QString::fromStdString(ripristino.sessione->redis_url)).password().toStdString();

        portfolio::Archivio archivio(portfolio::file_per_account("mario@esempio.it"));
        {
            SyncPortafoglio sync(archivio);
            int push = 0;
            QObject contesto;
            QObject::connect(
                &sync, &SyncPortafoglio::push_terminato, &contesto, [&push] { ++push; },
                Qt::QueuedConnection);
            sync.avvia(*ripristino.sessione, servizio.url());
            archivio.aggiornamento_bloccato([](portfolio::Documento& d) {
                portfolio::regola_disponibile(d, "sisal", 40.0, "", "deposito");
            });
            ASSERT_TRUE(attendi_con_eventi([&] { return push >= 1; }, 8000));
            EXPECT_FALSE(sync.ultimo_errore());
            sync.pull_e_applica();
        }
        const std::vector<Segreto> segreti{
            {"token", token}, {"password Redis", password_redis}, {"chiave API", chiave_api}};
        for (const auto& t : trovati({cartella, fs::path(servizio.cartella().toStdString()),
                                      fs::path(servizio.redis().cartella().toStdString())},
                                     segreti)) {
            ADD_FAILURE() << "prima dell'uscita: " << t;
        }
        logout(servizio.url(), token);
        // A window still open on the revoked session: its failures are logged.
        SyncPortafoglio tardivo(archivio);
        tardivo.avvia(*ripristino.sessione, servizio.url());
        EXPECT_FALSE(tardivo.pull_e_applica());
        EXPECT_TRUE(tardivo.sessione_revocata());
        ripristina_sessione(servizio.url());
        login("mario", "parola-sbagliata", servizio.url());
    }
    EXPECT_FALSE(fs::exists(percorso_sessione()));

    const std::vector<Segreto> segreti{
        {"token", token}, {"password Redis", password_redis}, {"chiave API", chiave_api}};
    const std::string log_servizio = servizio.log().toStdString();
    for (const auto& s : segreti) {
        EXPECT_EQ(log_servizio.find(s.valore), std::string::npos)
            << s.nome << " nel log del servizio";
    }
    const auto esiti = trovati({cartella, fs::path(servizio.cartella().toStdString()),
                                fs::path(servizio.redis().cartella().toStdString())},
                               segreti);
    EXPECT_TRUE(esiti.empty()) << ::testing::PrintToString(esiti);
    // The log file really caught the client's lines.
    EXPECT_FALSE(leggi_file(cartella / "log_client.txt").empty());
}

} // namespace
