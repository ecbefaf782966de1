// The service client against small servers of the test's own: every failure code, the
// request frame and the session file.

#include "account/lab_auth.h"
#include "base/versione.h"
#include "platform/deposito_chiave.h"
#include "server_finto.h"
#include "support/porta_libera.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

#include <QProcess>
#include <QTemporaryDir>

namespace fs = std::filesystem;
using namespace quillmere::account;
using quillmere::test::ServerFinto;
using json = nlohmann::ordered_json;

namespace {

// Gives the same status and body whatever the method or path, so tests check the request
// afterwards through ricevute().
ServerFinto::Gestore risposta(int stato, std::string corpo) {
    return [stato, corpo](const httplib::Request&, httplib::Response& res) {
        res.status = stato;
        res.set_content(corpo, "application/json");
    };
}

// Binary mode keeps line ends as they are on disk. A file that cannot be opened yields an empty
// string, not an error.
std::string leggi(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The address holds a non-ASCII letter, so saving and reading it back also exercises UTF-8.
SessioneAuth sessione_esempio(std::string token = "tok-segreto-123") {
    return SessioneAuth{"josé@esempio.it", std::move(token), "redis://u:p@127.0.0.1:1/0",
                        1700000000.0};
}

// Points the per-user data folder at a temporary one, so that session files are written and
// deleted there. The environment variable belongs to the whole process and is set again before
// each test.
class LabAuthRete : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dati_.isValid());
        // Must come before anything asks for percorso_sessione(), whose result lies under this
        // folder.
        qputenv("LOCALAPPDATA", dati_.path().toUtf8());
        quillmere::platform::imposta_deposito_chiave(quillmere::platform::DepositoChiave::file);
    }
    // The request timeout outlives a test, so the 300 ms set in one of them would otherwise apply
    // to those that follow. This runs after a failed assertion too.
    void TearDown() override { imposta_timeout_richieste(std::chrono::seconds(TIMEOUT_S)); }

    QTemporaryDir dati_;
};

TEST_F(LabAuthRete, LoginSendsTrimmedIdentifierAndPasswordAsTypedWithTheFrameHeaders) {
    // The answer is deliberately untidy: the token has spaces around it, and scade_il is a word
    // where a number is expected.
    ServerFinto server(risposta(200, R"({"ok":true,"token":" t1 ","email":"mario@esempio.it",)"
                                     R"("redis_url":"redis://a:b@h:1","scade_il":"mai"})"));
    const EsitoAuth esito = login("  mario  ", " pàss word ", server.url() + "//");

    ASSERT_TRUE(esito.ok);
    // Checked fatally because the lines below dereference the session.
    ASSERT_TRUE(esito.sessione);
    EXPECT_EQ(esito.sessione->token, "t1");
    EXPECT_EQ(esito.sessione->email, "mario@esempio.it");
    EXPECT_EQ(esito.sessione->redis_url, "redis://a:b@h:1");
    // "mai" is not a number, so the login succeeds with no expiry instead of failing.
    EXPECT_FALSE(esito.sessione->scade_il);
    EXPECT_EQ(esito.messaggio, "Accesso effettuato.");
    EXPECT_EQ(esito.errore, "");

    const auto ricevute = server.ricevute();
    ASSERT_EQ(ricevute.size(), 1u);
    const auto& r = ricevute[0];
    EXPECT_EQ(r.metodo, "POST");
    // The address was passed with two trailing slashes, and the path must still begin with a
    // single one.
    EXPECT_EQ(r.percorso, "/api/v1/login");
    // Returns a marker for a header that was not sent, which makes a missing header an ordinary
    // mismatch and lets the test assert that Authorization is absent.
    auto intestazione = [&r](const char* nome) {
        const auto it = r.intestazioni.find(nome);
        return it == r.intestazioni.end() ? std::string("<assente>") : it->second;
    };
    EXPECT_EQ(intestazione("X-Versione-Lab"), std::to_string(quillmere::VERSIONE_LAB));
    EXPECT_EQ(intestazione("Accept"), "application/json");
    EXPECT_EQ(intestazione("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(intestazione("Authorization"), "<assente>");
    EXPECT_EQ(r.corpo, R"({"email":"mario","password":" p\u00e0ss word "})");
}

TEST_F(LabAuthRete, EveryFailedAnswerBecomesItsFailureCodeAndMessage) {
    struct Caso {
        // The status counts as well as the body: a 401 with a complete "ok":true answer is still a
        // failed login.
        int stato;
        std::string corpo;
        std::string errore;
        std::string messaggio;
        // Filled by the mandatory update row alone; the others expect it to stay empty.
        std::string url_download;
    };
    // Near neighbours differ on purpose. Text that is not JSON and a JSON array share a code but
    // not a message, while an empty body with status 500 is a plain failed login. A redis_url of
    // two spaces counts as missing. The invalid byte \xff in a message must come out as the
    // replacement character U+FFFD, written here as its three UTF-8 bytes.
    const std::vector<Caso> casi{
        {200, R"({"ok":false,"errore":"credenziali_non_valide","messaggio":"Password errata."})",
         "credenziali_non_valide", "Password errata.", ""},
        {200, R"({"ok":false})", "login_fallito", "Accesso non riuscito.", ""},
        {401, R"({"ok":true,"token":"t","email":"e@x","redis_url":"redis://h"})", "login_fallito",
         "Accesso non riuscito.", ""},
        {200, "non e' json", "risposta_non_valida", "Risposta non valida dal server di accesso.",
         ""},
        {200, "[]", "risposta_non_valida", "Risposta non valida.", ""},
        {500, "", "login_fallito", "Accesso non riuscito.", ""},
        {426,
         R"({"ok":false,"errore":"aggiornamento_obbligatorio","messaggio":"Aggiorna.",)"
         R"("url_download":"https://esempio.it/Quillmere.zip"})",
         "aggiornamento_obbligatorio", "Aggiorna.", "https://esempio.it/Quillmere.zip"},
        {200, R"({"ok":true,"token":"t","email":"e@x","redis_url":"  "})", "redis_mancante",
         "Login ok ma il server non ha restituito le credenziali Redis.", ""},
        {200, "{\"ok\":false,\"messaggio\":\"rotto \xff\"}", "login_fallito", "rotto \xef\xbf\xbd",
         ""},
    };
    for (const auto& caso : casi) {
        // Several rows share the code login_fallito, so the body is what tells them apart in a
        // failure report.
        SCOPED_TRACE(caso.corpo);
        ServerFinto server(risposta(caso.stato, caso.corpo));
        const EsitoAuth esito = login("mario", "pw", server.url());
        EXPECT_FALSE(esito.ok);
        // No session may be returned, even for rows whose body carries a token.
        EXPECT_FALSE(esito.sessione);
        EXPECT_EQ(esito.errore, caso.errore);
        EXPECT_EQ(esito.messaggio, caso.messaggio);
        EXPECT_EQ(esito.url_download, caso.url_download);
    }
}

TEST_F(LabAuthRete, NoAnswerGivesNetworkOrTimeoutFailure) {
    const quillmere::test::PortaChiusa chiusa;
    const std::string giu = "http://127.0.0.1:" + std::to_string(chiusa.porta());
    const EsitoAuth rete = login("mario", "pw", giu);
    EXPECT_EQ(rete.errore, "rete");
    // rfind with position 0 looks for the text at the very start only. The part in parentheses
    // varies with the cause, so just the beginning and the end are compared.
    EXPECT_EQ(rete.messaggio.rfind("Impossibile contattare il server di accesso (", 0), 0u)
        << rete.messaggio;
    EXPECT_TRUE(rete.messaggio.ends_with("). Avvia lab_auth_server e riprova.")) << rete.messaggio;
    // The bracket of the host is never closed, so the address cannot be parsed; the result must be
    // an ordinary failure and not an exception.
    EXPECT_EQ(login("mario", "pw", "http://[::zz").errore, "rete");

    // Shortens the wait for the silent server below from TIMEOUT_S seconds to 300 ms; TearDown()
    // puts it back.
    imposta_timeout_richieste(std::chrono::milliseconds(300));
    const quillmere::test::ServerMuto muto;
    const EsitoAuth attesa = login("mario", "pw", muto.url());
    EXPECT_EQ(attesa.errore, "timeout");
    EXPECT_EQ(attesa.messaggio, "Il server di accesso non risponde. Riprova tra poco.");
}

TEST_F(LabAuthRete, UntrustedCertificateIsRefused) {
    const QString cert = dati_.filePath(QStringLiteral("cert.pem"));
    const QString chiave = dati_.filePath(QStringLiteral("chiave.pem"));
    QProcess openssl;
    // Makes a self-signed certificate valid for one day. With -nodes the key is not encrypted, so
    // the server can load it without a passphrase. The test needs the openssl program and fails
    // where it cannot be started.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-days"), QStringLiteral("1"),
                   QStringLiteral("-keyout"), chiave, QStringLiteral("-out"), cert});
    ASSERT_TRUE(openssl.waitForFinished(30000));
    ASSERT_EQ(openssl.exitCode(), 0);
    httplib::SSLServer server(cert.toStdString().c_str(), chiave.toStdString().c_str());
    ASSERT_TRUE(server.is_valid());
    // This answer would be a successful login, so a failure can only come from the refused
    // certificate.
    server.Post(".*", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"ok":true,"token":"t","email":"e@x","redis_url":"redis://h"})",
                        "application/json");
    });
    // Binding before the thread starts makes the port known here, with no need to pass it back
    // from the thread.
    const int porta = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&server] { server.listen_after_bind(); });
    // stop() has an effect only on a running server. Without this wait, a quick login could reach
    // stop() before the loop begins, and join() would then wait forever.
    while (!server.is_running()) {
        std::this_thread::yield();
    }
    const EsitoAuth esito = login("mario", "pw", "https://127.0.0.1:" + std::to_string(porta));
    // Stop, then join, before any check: the thread uses the local server by reference, and
    // destroying a thread that was not joined terminates the program.
    server.stop();
    thread.join();
    EXPECT_FALSE(esito.ok);
    EXPECT_EQ(esito.errore, "rete");
}

TEST_F(LabAuthRete, RestoreWithoutFileMakesNoRequest) {
    // The server is up and would answer, so the empty list at the end proves that no request was
    // attempted.
    ServerFinto server(risposta(200, "{}"));
    const EsitoAuth esito = ripristina_sessione(server.url());
    EXPECT_EQ(esito.errore, "nessuna_sessione");
    EXPECT_EQ(esito.messaggio, "Nessuna sessione salvata.");
    EXPECT_TRUE(server.ricevute().empty());
}

TEST_F(LabAuthRete, RestoreReplacesTheStoredTokenOnSuccess) {
    // The second argument true keeps a session file on disk; with false, as a later test shows,
    // the file is removed.
    salva_sessione_locale(sessione_esempio("vecchio"), true);
    ServerFinto server(risposta(
        200, R"({"ok":true,"token":"nuovo","email":"josé@esempio.it","redis_url":"redis://h",)"
             R"("scade_il":1800000000})"));
    const EsitoAuth esito = ripristina_sessione(server.url());
    ASSERT_TRUE(esito.ok);
    EXPECT_EQ(esito.messaggio, "Sessione ripristinata.");
    EXPECT_EQ(esito.sessione->scade_il, 1800000000.0);
    const auto ricevute = server.ricevute();
    ASSERT_EQ(ricevute.size(), 1u);
    EXPECT_EQ(ricevute[0].metodo, "GET");
    EXPECT_EQ(ricevute[0].percorso, "/api/v1/session");
    // The request carries the token read from the file, not one passed by the caller.
    EXPECT_EQ(ricevute[0].intestazioni.find("Authorization")->second, "Bearer vecchio");
    // Read back from disk, since the session returned in memory does not show that the file was
    // updated.
    const auto locale = carica_sessione_locale();
    ASSERT_TRUE(locale);
    EXPECT_EQ((*locale)["token"], "nuovo");
    EXPECT_EQ((*locale)["scade_il"], 1800000000);
}

TEST_F(LabAuthRete, RestoreFailuresDeleteTheFileExceptForAMandatoryUpdate) {
    struct Caso {
        // A function, so that every row gives its address in the same way, whether it comes from a
        // server or from the closed port.
        std::function<std::string()> url;
        std::string errore;
        std::string messaggio;
        // Whether the session file must still exist after the failed restore.
        bool file_resta;
    };
    // The whole table is built before the loop, so the servers must stay alive until the test
    // ends. Pointers keep each one in place while the vector grows.
    std::vector<std::unique_ptr<ServerFinto>> server;
    const quillmere::test::PortaChiusa chiusa;
    auto con = [&server](int stato, std::string corpo) {
        server.push_back(std::make_unique<ServerFinto>(risposta(stato, std::move(corpo))));
        // The address is copied into the lambda, which therefore does not depend on the vector's
        // storage.
        return [url = server.back()->url()] {
            return url;
        };
    };
    // Only the mandatory update keeps the file, so the user is still logged in after updating.
    // Even an unreachable service deletes it.
    const std::vector<Caso> casi{
        {con(426, R"({"ok":false,"errore":"aggiornamento_obbligatorio","messaggio":"Aggiorna."})"),
         "aggiornamento_obbligatorio", "Aggiorna.", true},
        {con(401, R"({"ok":false})"), "sessione_non_valida", "Sessione scaduta. Accedi di nuovo.",
         false},
        {con(200, R"({"ok":true,"token":"t","email":"e@x"})"), "redis_mancante",
         "Sessione ok ma Redis non disponibile dal server.", false},
        {con(200, "[1]"), "risposta_non_valida", "Risposta non valida.", false},
        {[&chiusa] { return "http://127.0.0.1:" + std::to_string(chiusa.porta()); }, "rete", "",
         false},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.errore);
        // Saved again for each row, because the one before may have deleted the file.
        salva_sessione_locale(sessione_esempio(), true);
        const EsitoAuth esito = ripristina_sessione(caso.url());
        EXPECT_FALSE(esito.ok);
        EXPECT_EQ(esito.errore, caso.errore);
        // The network row leaves the message empty, meaning that its text is not compared.
        if (!caso.messaggio.empty()) {
            EXPECT_EQ(esito.messaggio, caso.messaggio);
        }
        EXPECT_EQ(fs::exists(percorso_sessione()), caso.file_resta);
    }
}

TEST_F(LabAuthRete, LogoutSendsTheTokenAndDeletesTheFileEvenWhenTheServiceIsDown) {
    ServerFinto server(risposta(200, R"({"ok":true})"));
    salva_sessione_locale(sessione_esempio(), true);
    // The token passed here differs from the stored one, which shows that the argument is what
    // gets sent, both in the body and in the header.
    logout(server.url(), std::string("tok-1"));
    const auto ricevute = server.ricevute();
    ASSERT_EQ(ricevute.size(), 1u);
    EXPECT_EQ(ricevute[0].percorso, "/api/v1/logout");
    EXPECT_EQ(ricevute[0].corpo, R"({"token":"tok-1"})");
    EXPECT_EQ(ricevute[0].intestazioni.find("Authorization")->second, "Bearer tok-1");
    EXPECT_FALSE(fs::exists(percorso_sessione()));

    // The first logout removed the file, so a new one is needed to see the second remove it
    // without any answer.
    salva_sessione_locale(sessione_esempio(), true);
    const quillmere::test::PortaChiusa chiusa;
    logout("http://127.0.0.1:" + std::to_string(chiusa.porta()), std::string("tok-1"));
    EXPECT_FALSE(fs::exists(percorso_sessione()));
}

TEST_F(LabAuthRete, AccountDataAndDeletionFallBackToTheirMessages) {
    // The refusal carries neither a code nor a message, so both must be supplied by the client.
    ServerFinto rifiuta(risposta(403, R"({"ok":false})"));
    const auto [ok_info, info] = richiedi_info_account("t", rifiuta.url());
    EXPECT_FALSE(ok_info);
    EXPECT_TRUE(info.contains("errore"));
    EXPECT_TRUE(info.contains("messaggio"));
    EXPECT_EQ(richiedi_elimina_account("t", rifiuta.url()),
              std::make_pair(false, std::string("Impossibile eliminare l'account. Riprova più "
                                                "tardi.")));
    // One answer serves both calls; the deletion looks at "ok" and has no use for the other
    // fields.
    ServerFinto accetta(risposta(200, R"({"ok":true,"email":"e@x","nickname":"n"})"));
    EXPECT_EQ(richiedi_info_account("t", accetta.url()).second["nickname"], "n");
    EXPECT_EQ(richiedi_elimina_account("t", accetta.url()),
              std::make_pair(true, std::string("Account eliminato definitivamente.")));
    // back() is the deletion request, as it was the last one sent to this server.
    EXPECT_EQ(accetta.ricevute().back().corpo, R"({"conferma":true})");
}

TEST(IndirizzoServizio, EmptyMeansTheLocalServiceAndTrailingSlashesGo) {
    // Spaces alone count as empty. indirizzo_servizio() trims spaces but keeps a trailing slash,
    // while _url_base() is the one that removes slashes, all three of them in the example below.
    EXPECT_EQ(indirizzo_servizio("  "), "http://127.0.0.1:8765");
    EXPECT_EQ(indirizzo_servizio(" https://esempio.it/ "), "https://esempio.it/");
    EXPECT_EQ(_url_base("https://esempio.it///"), "https://esempio.it");
    EXPECT_EQ(_url_base(""), DEFAULT_AUTH_API_URL);
}

TEST_F(LabAuthRete, SessionFileNeverHoldsTheTokenInTheClear) {
    salva_sessione_locale(sessione_esempio("tok-segreto-123"), true);
    const std::string testo = leggi(percorso_sessione());
    EXPECT_EQ(testo.find("tok-segreto-123"), std::string::npos);
    EXPECT_EQ(testo.find("redis://"), std::string::npos);
    // Finding the address also proves that the file was really read: the two searches above would
    // succeed on an empty text as well.
    EXPECT_NE(testo.find("\n  \"email\": \"josé@esempio.it\""), std::string::npos) << testo;
    // No temporary file may remain beside the session after a save.
    EXPECT_FALSE(fs::exists(percorso_sessione().parent_path() / "sessione_lab.tmp"));
#ifndef _WIN32
    // The mode must be exactly 0600, with nothing granted to the group or to others.
    EXPECT_EQ(fs::status(percorso_sessione()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
#endif
    // Callers get the token back under the plain key "token", although the file does not contain
    // its text.
    EXPECT_EQ((*carica_sessione_locale())["token"], "tok-segreto-123");

    // An older file with the token in the clear is read; the next save protects it.
    std::ofstream(percorso_sessione(), std::ios::trunc)
        << R"({"email": "a@b.it", "token": "chiaro-456", "scade_il": null})";
    // The temporary stream above is destroyed at the end of its statement, which flushes and
    // closes the file before this read.
    const auto vecchia = carica_sessione_locale();
    ASSERT_TRUE(vecchia);
    EXPECT_EQ((*vecchia)["token"], "chiaro-456");
    EXPECT_TRUE((*vecchia)["scade_il"].is_null());
    salva_sessione_locale(SessioneAuth{"a@b.it", "chiaro-456", "redis://h", std::nullopt}, true);
    EXPECT_EQ(leggi(percorso_sessione()).find("chiaro-456"), std::string::npos);
    EXPECT_EQ((*carica_sessione_locale())["token"], "chiaro-456");

    // Saving with false must also delete the file left by the earlier save, not just skip the
    // writing.
    salva_sessione_locale(sessione_esempio(), false);
    EXPECT_FALSE(fs::exists(percorso_sessione()));
}

TEST_F(LabAuthRete, UnusableSessionFilesCountAsNoSession) {
    // In order: an empty address, an empty token, valid JSON that is not an object, broken JSON,
    // and a protected token that cannot be decrypted. All must give no session, without an
    // exception.
    for (const std::string contenuto :
         {R"({"email": "", "token": "t"})", R"({"email": "a@b", "token": ""})", "[]", "{rotto",
          R"({"email": "a@b", "token_protetto": "non-decifrabile"})"}) {
        SCOPED_TRACE(contenuto);
        std::ofstream(percorso_sessione(), std::ios::trunc) << contenuto;
        EXPECT_FALSE(carica_sessione_locale());
    }
}

TEST_F(LabAuthRete, FormerBrandFolderIsCopiedOnceKeepingTimes) {
    const fs::path base(dati_.path().toStdString());
    const fs::path vecchia = base / "Brackwell";
    fs::create_directories(vecchia / "sotto");
    std::ofstream(vecchia / "sessione_lab.json") << R"({"email":"a@b.it","token":"t"})";
    std::ofstream(vecchia / "vornic_config_lab.json") << "{}";
    std::ofstream(vecchia / "sotto" / "x.txt") << "x";
    // Two days back, so a copy that keeps the time can be told from one stamped at the moment of
    // copying.
    const auto data = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(vecchia / "vornic_config_lab.json", data);
    fs::create_directories(base / "Quillmere");
    // The new folder already has its own configuration file, which the copy must not overwrite.
    std::ofstream(base / "Quillmere" / "vornic_config_lab.json") << "nuovo";
    // Set after the content was written, since writing would move the time forward again.
    fs::last_write_time(vecchia / "sessione_lab.json", data);

    // Asking for the path is what triggers the copy, so both folders have to be ready before this
    // call.
    const fs::path percorso = percorso_sessione();
    EXPECT_EQ(percorso, base / "Quillmere" / "sessione_lab.json");
    EXPECT_EQ(leggi(percorso), R"({"email":"a@b.it","token":"t"})");
    EXPECT_EQ(fs::last_write_time(percorso), data);
    EXPECT_EQ(leggi(base / "Quillmere" / "vornic_config_lab.json"), "nuovo");
    // Files at the top level are copied, subfolders are not.
    EXPECT_FALSE(fs::exists(base / "Quillmere" / "sotto"));
    // The old folder keeps its session: this is a copy, not a move.
    EXPECT_TRUE(fs::exists(vecchia / "sessione_lab.json"));

    // With a session already there, nothing more is copied.
    std::ofstream(vecchia / "altro.txt") << "y";
    // Called for its side effect alone; the session copied earlier must now prevent altro.txt from
    // following.
    percorso_sessione();
    EXPECT_FALSE(fs::exists(base / "Quillmere" / "altro.txt"));
}

} // namespace
