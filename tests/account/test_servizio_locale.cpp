// The client against the real local service, with a real redis-server behind it.

#include "account/lab_auth.h"
#include "base/versione.h"
#include "platform/deposito_chiave.h"
#include "servizio_locale.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <httplib.h>
#include <latch>
#include <thread>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

namespace fs = std::filesystem;
using namespace quillmere::account;
using quillmere::test::redis_con_url;
using quillmere::test::ServizioLocale;
using json = nlohmann::ordered_json;

namespace {

// Signs in, restores and ends sessions through the client functions, then checks the effect on
// Redis by connecting with the URL the client was given. The fixtures start a service, point the
// client's data folder to a temporary one and check that the service is up before the test body
// runs. legge() tells whether a session's Redis user can still read the seeded hash. Where the
// exact status or body matters, the tests send raw HTTP requests instead of going through the
// sign-in functions.
const ServizioLocale::Account MARIO{QStringLiteral("mario.rossi@esempio.it"),
                                    QStringLiteral("mario"), QStringLiteral(" frase segreta ")};

// True only when the answer holds the field seeded by SetUp(). A refused password and a missing
// permission both give false, so tests that care about the reason look at the raw answer.
bool legge(const std::string& redis_url) {
    return redis_con_url(redis_url, {QStringLiteral("HGETALL"), QStringLiteral("surebet:attive")})
        .contains("quota");
}

class ServizioReale : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dati_.isValid());
        qputenv("LOCALAPPDATA", dati_.path().toUtf8());
        quillmere::platform::imposta_deposito_chiave(quillmere::platform::DepositoChiave::file);
        ASSERT_TRUE(servizio_.avviato());
        // Written with the administrator's password, because the users handed out to sessions may
        // read this hash but not write it.
        servizio_.redis().cli({QStringLiteral("HSET"), QStringLiteral("surebet:attive"),
                               QStringLiteral("sb1"), QStringLiteral("{\"quota\":2.1}")},
                              ServizioLocale::password_admin());
    }

    // The name is sent with spaces around it and still has to be accepted, while the spaces in the
    // password are part of it. After a failed sign-in the test goes on with an empty session
    // instead of reading an optional that has no value.
    SessioneAuth accedi() {
        const EsitoAuth esito = login(" mario ", MARIO.password.toStdString(), servizio_.url());
        EXPECT_TRUE(esito.ok) << esito.errore << " " << esito.messaggio;
        return esito.sessione.value_or(SessioneAuth{});
    }

    QTemporaryDir dati_;
    // The service starts when the fixture is built, before SetUp(), which just checks the outcome.
    // Google Test builds a new fixture for each test, so accounts, sessions and failed attempts do
    // not carry over.
    ServizioLocale servizio_{{MARIO}};
};

TEST_F(ServizioReale, SignInRestoreAndLogoutDriveTheSessionsRedisUser) {
    const SessioneAuth sessione = accedi();
    EXPECT_EQ(sessione.email, "mario.rossi@esempio.it");
    EXPECT_TRUE(sessione.scade_il);
    EXPECT_TRUE(legge(sessione.redis_url));
    // NOPERM means that the password was accepted and the command was not: the user is valid but
    // limited. The next check shows that even the hash it can read is closed to writing.
    EXPECT_TRUE(redis_con_url(sessione.redis_url, {QStringLiteral("GET"), QStringLiteral("x")})
                    .contains("NOPERM"));
    EXPECT_TRUE(
        redis_con_url(sessione.redis_url, {QStringLiteral("HSET"), QStringLiteral("surebet:attive"),
                                           QStringLiteral("a"), QStringLiteral("b")})
            .contains("NOPERM"));

    const auto [ok_info, info] = richiedi_info_account(sessione.token, servizio_.url());
    EXPECT_TRUE(ok_info);
    EXPECT_EQ(info["nickname"], "mario");

    salva_sessione_locale(sessione, true);
    // The slash at the end checks that the address works with or without one when the path is
    // joined to it.
    const EsitoAuth ripresa = ripristina_sessione(servizio_.url() + "/");
    ASSERT_TRUE(ripresa.ok) << ripresa.errore;
    // A restore keeps the token and changes only the Redis password, so the logout below ends the
    // session for both copies.
    EXPECT_EQ(ripresa.sessione->token, sessione.token);
    EXPECT_TRUE(legge(ripresa.sessione->redis_url));
    // Each restore hands out a fresh Redis password beside the earlier one: another copy of the
    // program that restored the same session still reconnects.
    EXPECT_NE(ripresa.sessione->redis_url, sessione.redis_url);
    EXPECT_TRUE(legge(sessione.redis_url));

    logout(servizio_.url(), ripresa.sessione->token);
    EXPECT_FALSE(fs::exists(percorso_sessione()));
    EXPECT_FALSE(legge(ripresa.sessione->redis_url));
    // The token from the sign-in is the one just logged out, so the service must now reject it as
    // well.
    EXPECT_EQ(richiedi_info_account(sessione.token, servizio_.url()).second["errore"],
              "sessione_non_valida");

    const QByteArray log = servizio_.log();
    // The whole Redis URL is searched for, together with the token and the password as typed,
    // spaces included.
    for (const std::string& segreto :
         {sessione.token, MARIO.password.toStdString(), ripresa.sessione->redis_url}) {
        EXPECT_FALSE(log.contains(QByteArray::fromStdString(segreto)));
    }
}

TEST_F(ServizioReale, RestoresKeepTheMostRecentPasswordsOnly) {
    const SessioneAuth sessione = accedi();
    salva_sessione_locale(sessione, true);
    std::vector<std::string> url{sessione.redis_url};
    // Four rounds after the sign-in leave five URLs: url[0] comes from the sign-in and url[4] from
    // the latest restore.
    for (int i = 0; i < 4; ++i) {
        const EsitoAuth ripresa = ripristina_sessione(servizio_.url());
        ASSERT_TRUE(ripresa.ok) << ripresa.errore;
        url.push_back(ripresa.sessione->redis_url);
    }
    // Five passwords were handed out, four are kept: the oldest no longer gets in.
    EXPECT_FALSE(legge(url[0]));
    for (std::size_t i = 1; i < url.size(); ++i) {
        EXPECT_TRUE(legge(url[i])) << i;
    }
    // Only the session's permissions, whatever the restores did.
    EXPECT_TRUE(
        redis_con_url(url.back(), {QStringLiteral("GET"), QStringLiteral("x")}).contains("NOPERM"));
}

TEST_F(ServizioReale, RepeatedWrongPasswordsAreSlowedDownEvenForTheRightOne) {
    // These failures use the nickname and the next attempt uses the email. The delay must still
    // apply, so the count belongs to the account and not to the name that was typed.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(login("mario", "sbagliata", servizio_.url()).errore, "credenziali_non_valide");
    }
    // Past the free attempts the account waits, and the right password is not even looked at.
    const EsitoAuth frenato =
        login("mario.rossi@esempio.it", MARIO.password.toStdString(), servizio_.url());
    EXPECT_FALSE(frenato.ok);
    EXPECT_EQ(frenato.errore, "troppi_tentativi");
    EXPECT_NE(frenato.messaggio.find("riprova tra"), std::string::npos) << frenato.messaggio;
    // The same attempt as a raw request, to see the HTTP status that the client turns into an
    // error code.
    const RispostaHttp grezza =
        richiesta_http("POST", servizio_.url() + "/api/v1/login",
                       R"({"email": "mario", "password": " frase segreta "})", "");
    EXPECT_EQ(grezza.stato, 429);
    // Once the delay is over the right password gets in and clears the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_TRUE(login("mario", MARIO.password.toStdString(), servizio_.url()).ok);
    // Had the count survived the successful sign-in, this attempt would be answered with
    // "troppi_tentativi".
    EXPECT_EQ(login("mario", "sbagliata", servizio_.url()).errore, "credenziali_non_valide");
}

namespace {

// The status of a sign-in sent as it is.
long stato_login(const std::string& url, const std::string& identificativo,
                 const std::string& password) {
    return richiesta_http("POST", url + "/api/v1/login",
                          corpo_json({{"email", identificativo}, {"password", password}}), "")
        .stato;
}

} // namespace

// A long first wait: every guess of a burst comes within it, however busy the machine.
class ServizioFrenato : public ServizioReale {
protected:
    ServizioLocale frenato_{{MARIO}, {QStringLiteral("--attesa-freno"), QStringLiteral("120")}};
};

TEST_F(ServizioFrenato, WrongPasswordsSentAtOnceMeetTheLimitBeforeTheCheck) {
    ASSERT_TRUE(frenato_.avviato());
    constexpr int TENTATIVI = 60;
    std::latch via(TENTATIVI);
    std::vector<long> stati(TENTATIVI, 0);
    std::vector<std::thread> fili;
    for (int i = 0; i < TENTATIVI; ++i) {
        fili.emplace_back([&, i] {
            via.arrive_and_wait();
            stati[static_cast<std::size_t>(i)] =
                stato_login(frenato_.url(), "mario", "sbagliata " + std::to_string(i));
        });
    }
    for (std::thread& f : fili) {
        f.join();
    }
    // Only the account's free attempts reach the password check; the rest wait.
    EXPECT_EQ(std::count(stati.begin(), stati.end(), 401), 5);
    EXPECT_EQ(std::count(stati.begin(), stati.end(), 429), TENTATIVI - 5);
}

TEST_F(ServizioFrenato, SigningInToOnesOwnAccountKeepsTheAddressCount) {
    ASSERT_TRUE(frenato_.avviato());
    // Guesses at many accounts from one address, each account below its own limit.
    const auto indovina = [this](int i) {
        return stato_login(frenato_.url(), "ignoto" + std::to_string(i) + "@esempio.it", "x");
    };
    for (int i = 0; i < 19; ++i) {
        ASSERT_EQ(indovina(i), 401) << i;
    }
    EXPECT_TRUE(login("mario", MARIO.password.toStdString(), frenato_.url()).ok);
    EXPECT_EQ(indovina(19), 401);
    EXPECT_EQ(indovina(20), 429);
}

TEST_F(ServizioReale, DeeplyNestedBodiesAreRefusedAndTheServiceStaysUp) {
    const SessioneAuth sessione = accedi();
    // A hundred thousand arrays one inside the other: a parser that calls itself for each level
    // could run out of stack and take the process down.
    const std::string profondo =
        R"({"dati": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    for (const std::string percorso : {"/api/v1/portafoglio", "/api/v1/login", "/api/v1/logout"}) {
        // The logout reads its token from the body when the header has none.
        const std::string token = percorso == "/api/v1/logout" ? "" : sessione.token;
        const RispostaHttp r = richiesta_http("POST", servizio_.url() + percorso, profondo, token);
        // Any HTTP answer will do, whatever its status. What must not happen is a connection that
        // ends without one.
        EXPECT_EQ(r.esito, RispostaHttp::Esito::risposta) << percorso;
    }
    // The same token still works, so the service is alive and the malformed logout did not end the
    // session.
    EXPECT_TRUE(richiedi_info_account(sessione.token, servizio_.url()).first);
}

TEST_F(ServizioReale, SlowClientsDoNotHoldUpSignIn) {
    // Half-open requests that never finish their headers.
    std::vector<std::unique_ptr<QTcpSocket>> lenti;
    const QUrl indirizzo(QString::fromStdString(servizio_.url()));
    // Each connection sends the request line and one header but not the blank line that closes the
    // headers. If every one of them held a worker, the sign-in below would wait behind 64 others.
    // The vector keeps the sockets open until the test ends.
    for (int i = 0; i < 64; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(indirizzo.port()));
        ASSERT_TRUE(s->waitForConnected(2000));
        s->write("POST /api/v1/login HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        s->waitForBytesWritten(1000);
        lenti.push_back(std::move(s));
    }
    // A shorter limit makes a blocked service fail in four seconds. The setting outlasts the call,
    // so the usual value is put back right after it.
    imposta_timeout_richieste(std::chrono::seconds(4));
    const EsitoAuth esito = login("mario", MARIO.password.toStdString(), servizio_.url());
    imposta_timeout_richieste(std::chrono::seconds(TIMEOUT_S));
    EXPECT_TRUE(esito.ok) << esito.errore << " " << esito.messaggio;
}

TEST(ServizioRedisMuto, AnAuthTimeOutIsReportedAsATimeOut) {
    // A Redis address that accepts connections and never answers.
    QTcpServer muto;
    // No port is given, so the system picks a free one. It also completes the connections by
    // itself, although nothing here ever accepts or reads them.
    ASSERT_TRUE(muto.listen(QHostAddress::LocalHost));
    ServizioLocale servizio({MARIO}, {},
                            QStringLiteral("redis://:x@127.0.0.1:%1").arg(muto.serverPort()));
    ASSERT_TRUE(servizio.avviato()) << servizio.log().toStdString();
    const EsitoAuth esito = login("mario", MARIO.password.toStdString(), servizio.url());
    // The log is read after the service has stopped, so lines written on the way out are included.
    servizio.ferma();
    const QByteArray log = servizio.log();
    EXPECT_EQ(esito.errore, "redis_non_disponibile");
    // The client gets a general "Redis not available" code, so only the log can tell a time-out
    // from a refused password.
    EXPECT_TRUE(log.contains("entro il tempo")) << log.toStdString();
    EXPECT_FALSE(log.contains("autenticazione su Redis rifiutata")) << log.toStdString();
}

TEST_F(ServizioReale, WrongPasswordAndUnknownAccountGetTheSameAnswer) {
    // The real password without its outer spaces, so this is also a check that the service does
    // not trim it.
    const EsitoAuth sbagliata = login("mario", "frase segreta", servizio_.url());
    const EsitoAuth ignoto = login("nessuno@esempio.it", "frase segreta", servizio_.url());
    EXPECT_EQ(sbagliata.errore, "credenziali_non_valide");
    EXPECT_EQ(ignoto.errore, sbagliata.errore);
    // The same code and the same text, so the answer does not reveal whether an account exists.
    EXPECT_EQ(ignoto.messaggio, sbagliata.messaggio);
    EXPECT_FALSE(sbagliata.messaggio.empty());
    // The email is matched without regard to case, and the one failed attempt above is not enough
    // to slow this sign-in down.
    EXPECT_TRUE(login("MARIO.ROSSI@esempio.it", MARIO.password.toStdString(), servizio_.url()).ok);
}

TEST_F(ServizioReale, RevokedSessionsRedisUserCanNoLongerRead) {
    const SessioneAuth sessione = accedi();
    salva_sessione_locale(sessione, true);
    ASSERT_TRUE(legge(sessione.redis_url));

    QByteArray uscita;
    // The revocation goes through the service's command line while the service is running, and
    // must take effect on Redis without a restart.
    EXPECT_EQ(servizio_.comando({QStringLiteral("--revoca"), MARIO.email}, &uscita), 0)
        << uscita.toStdString();
    // The raw answer is used because legge() would also be false for a missing permission. Either
    // of the two texts accepted below means that the login itself was refused.
    const QByteArray risposta = redis_con_url(
        sessione.redis_url, {QStringLiteral("HGETALL"), QStringLiteral("surebet:attive")});
    EXPECT_TRUE(risposta.contains("WRONGPASS") || risposta.contains("AUTH failed"))
        << risposta.toStdString();

    const EsitoAuth ripresa = ripristina_sessione(servizio_.url());
    EXPECT_EQ(ripresa.errore, "sessione_non_valida");
    // A session the service no longer knows is removed from disk, unlike one refused because the
    // build is too old, which BuildMinima checks.
    EXPECT_FALSE(fs::exists(percorso_sessione()));
    // An address without an account must give a non-zero exit code, so a mistyped one is not taken
    // for a successful revocation.
    EXPECT_NE(servizio_.comando({QStringLiteral("--revoca"), QStringLiteral("ignoto@x.it")}), 0);
}

TEST_F(ServizioReale, DeletedAccountCanNeitherSignInNorRead) {
    const SessioneAuth sessione = accedi();
    EXPECT_EQ(richiedi_elimina_account(sessione.token, servizio_.url()),
              std::make_pair(true, std::string("Account eliminato definitivamente.")));
    // The Redis user goes with the account: the URL handed out earlier stops working at once,
    // without a logout.
    EXPECT_FALSE(legge(sessione.redis_url));
    // The same code as for a wrong password, so a deleted account looks like one that never
    // existed.
    EXPECT_EQ(login("mario", MARIO.password.toStdString(), servizio_.url()).errore,
              "credenziali_non_valide");
}

TEST_F(ServizioReale, PortfolioVersionGrowsWithEachPushAndUnchangedCopiesAnswer304) {
    const SessioneAuth sessione = accedi();
    const std::string url = servizio_.url() + "/api/v1/portafoglio";
    // Sends the version the client already has as a quoted entity tag, such as "1". The service
    // answers 304 without a body if it is current, and the whole document otherwise.
    auto leggi = [&](const std::string& versione) {
        return richiesta_http("GET", url, std::nullopt, sessione.token,
                              {{"If-None-Match", "\"" + versione + "\""}});
    };
    // Before the first push the stored version is 0, so a client that has nothing is already up to
    // date.
    EXPECT_EQ(leggi("0").stato, 304);

    const std::string documento = R"({"dati":{"version":2,"conti":{"snai":{"saldo":2.0}},)"
                                  R"("sessioni":[],"_sync_versione":0}})";
    // The same document is sent twice and the version still goes from 1 to 2: it counts pushes,
    // not changes, and ignores the "_sync_versione" of 0 inside the document.
    for (const int attesa : {1, 2}) {
        const RispostaHttp scritta = richiesta_http("POST", url, documento, sessione.token);
        EXPECT_EQ(scritta.stato, 200);
        EXPECT_EQ(json::parse(scritta.corpo)["versione"], attesa);
    }
    const RispostaHttp letta = leggi("1");
    ASSERT_EQ(letta.stato, 200);
    // Compared as text: the keys must keep their order and 2.0 must not come back as 2, which a
    // comparison of parsed values could miss.
    EXPECT_EQ(letta.corpo, R"({"ok":true,"dati":{"version":2,"conti":{"snai":{"saldo":2.0}},)"
                           R"("sessioni":[],"_sync_versione":0},"versione":2})");
    EXPECT_EQ(leggi("2").stato, 304);
    // An unknown token is refused with 401.
    EXPECT_EQ(richiesta_http("GET", url, std::nullopt, "token-falso").stato, 401);
}

TEST_F(ServizioReale, APortfolioUpTo64MiBIsKeptAndALargerOneIsRefusedSayingWhy) {
    const SessioneAuth sessione = accedi();
    const std::string url = servizio_.url() + "/api/v1/portafoglio";
    // A note long enough to make the body the size asked for.
    auto documento = [](std::size_t dimensione) {
        const std::string inizio = R"({"dati":{"version":1,"conti":{"snai":{"disponibile":2.0,)"
                                   R"("note":")";
        const std::string fine = R"("}},"sessioni":[],"movimenti":[],"_sync_versione":0}})";
        return inizio + std::string(dimensione - inizio.size() - fine.size(), 'n') + fine;
    };
    const RispostaHttp grande = richiesta_http("POST", url, documento(24u << 20), sessione.token);
    EXPECT_EQ(grande.stato, 200) << grande.corpo;
    const RispostaHttp letta = richiesta_http("GET", url, std::nullopt, sessione.token);
    ASSERT_EQ(letta.stato, 200);
    EXPECT_GT(letta.corpo.size(), 24u << 20);

    // Our client sends nothing this large: another client does.
    httplib::Client client(servizio_.url());
    const auto oltre =
        client.Post("/api/v1/portafoglio", {{"Authorization", "Bearer " + sessione.token}},
                    documento((64u << 20) + 1), "application/json");
    ASSERT_TRUE(oltre);
    ASSERT_EQ(oltre->status, 413);
    const json errore = json::parse(oltre->body);
    EXPECT_EQ(errore["errore"], "portafoglio_troppo_grande");
    EXPECT_EQ(errore["messaggio"],
              "Portafoglio troppo grande: il servizio accetta al massimo 64 MiB.");
    EXPECT_EQ(
        json::parse(richiesta_http("GET", url, std::nullopt, sessione.token).corpo)["versione"], 1)
        << "nothing stored";
}

TEST_F(ServizioReale, APushNamingAStaleBaseIsRefusedWithNothingStored) {
    const SessioneAuth sessione = accedi();
    const std::string url = servizio_.url() + "/api/v1/portafoglio";
    auto documento = [](int n) {
        return R"({"dati":{"conti":{"snai":{"disponibile":)" + std::to_string(n) + ".0}}}}";
    };
    auto scrivi = [&](int n, std::optional<std::string> base) {
        Intestazioni h;
        if (base) {
            h.emplace_back("If-Match", *base);
        }
        return richiesta_http("POST", url, documento(n), sessione.token, h);
    };
    auto conservato = [&] {
        const RispostaHttp letta = richiesta_http("GET", url, std::nullopt, sessione.token);
        const json corpo = json::parse(letta.corpo);
        return std::make_pair(corpo["versione"].get<int>(),
                              corpo["dati"]["conti"]["snai"]["disponibile"].get<double>());
    };
    // A client that names no base: last write wins, as before.
    ASSERT_EQ(scrivi(1, std::nullopt).stato, 200);
    EXPECT_EQ(scrivi(2, "\"1\"").stato, 200);
    EXPECT_EQ(conservato(), std::make_pair(2, 2.0));
    struct Caso {
        const char* base;
        long stato;
    };
    for (const Caso& c : {Caso{"\"1\"", 409}, Caso{"W/\"2\"", 409}, Caso{"\"7\"", 409},
                          Caso{"\"0\"", 409}, Caso{"\"2\"", 200}}) {
        SCOPED_TRACE(c.base);
        const auto [versione, saldo] = conservato();
        const RispostaHttp r = scrivi(100 + versione, c.base);
        EXPECT_EQ(r.stato, c.stato);
        if (c.stato == 409) {
            const json corpo = json::parse(r.corpo);
            EXPECT_EQ(corpo["errore"], "versione_superata");
            EXPECT_EQ(corpo["versione"], versione);
            EXPECT_EQ(conservato(), std::make_pair(versione, saldo));
        }
    }
    EXPECT_EQ(conservato(), std::make_pair(3, 102.0));

    // Two devices pushing from the same base at once: one is stored, the other refused.
    std::vector<long> stati(8);
    {
        std::latch via(static_cast<std::ptrdiff_t>(stati.size()));
        std::vector<std::jthread> fili;
        for (std::size_t i = 0; i < stati.size(); ++i) {
            fili.emplace_back([&, i] {
                via.arrive_and_wait();
                stati[i] = scrivi(static_cast<int>(200 + i), "\"3\"").stato;
            });
        }
    }
    EXPECT_EQ(std::count(stati.begin(), stati.end(), 200), 1);
    EXPECT_EQ(std::count(stati.begin(), stati.end(), 409), 7);
    EXPECT_EQ(conservato().first, 4);
}

TEST_F(ServizioReale, BadRequestsGetAJsonError) {
    struct Caso {
        std::string percorso;
        std::string corpo;
        long stato;
    };
    // 70 * 1024 is 71680 characters, which makes the sign-in body too large and must give 413
    // instead of a failed sign-in.
    const std::string lungo(70 * 1024, 'x');
    const SessioneAuth sessione = accedi();
    const std::vector<Caso> casi{
        {"/api/v1/login", "{rotto", 400},
        {"/api/v1/login", "[]", 400},
        {"/api/v1/login", R"({"email":"mario"})", 400},
        {"/api/v1/login", R"({"email":"mario","password":")" + lungo + "\"}", 413},
        {"/api/v1/account/elimina", R"({"conferma":false})", 400},
        {"/api/v1/portafoglio", R"({"dati":[1]})", 400},
        {"/api/v1/inesistente", "{}", 404},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.percorso + " " + caso.corpo.substr(0, 40));
        const RispostaHttp r =
            richiesta_http("POST", servizio_.url() + caso.percorso, caso.corpo, sessione.token);
        EXPECT_EQ(r.stato, caso.stato);
        // With exceptions turned off, text that is not JSON gives a discarded value. That is no
        // object, so the next check fails and prints the body instead of ending in an exception.
        const auto payload = json::parse(r.corpo, nullptr, false);
        ASSERT_TRUE(payload.is_object()) << r.corpo;
        EXPECT_EQ(payload["ok"], false);
        // A missing key counts as an empty string here, so both a code and a message must really
        // be present.
        EXPECT_FALSE(payload.value("errore", "").empty());
        EXPECT_FALSE(payload.value("messaggio", "").empty());
    }
    // The account is still there after the refused deletion.
    EXPECT_TRUE(richiedi_info_account(sessione.token, servizio_.url()).first);
}

// A service that demands a newer build than the one under test. It seeds nothing in Redis, because
// no sign-in here is meant to succeed.
class BuildMinima : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dati_.isValid());
        qputenv("LOCALAPPDATA", dati_.path().toUtf8());
        quillmere::platform::imposta_deposito_chiave(quillmere::platform::DepositoChiave::file);
        ASSERT_TRUE(servizio_.avviato());
    }
    QTemporaryDir dati_;
    // The minimum is worked out from the current version plus one, so this build stays exactly one
    // too old whenever the version changes. The digest is 64 hexadecimal digits, the length of a
    // SHA-256.
    ServizioLocale servizio_{
        {MARIO},
        {QStringLiteral("--build-minima"), QString::number(quillmere::VERSIONE_LAB + 1),
         QStringLiteral("--url-download"), QStringLiteral("https://esempio.it/Quillmere.zip"),
         QStringLiteral("--sha256-pacchetto"), QString(64, QLatin1Char('a'))}};
};

TEST_F(BuildMinima, OlderBuildsAreRefusedWithTheDownloadAndTheSessionFileStays) {
    const EsitoAuth esito = login("mario", MARIO.password.toStdString(), servizio_.url());
    EXPECT_EQ(esito.errore, "aggiornamento_obbligatorio");
    EXPECT_EQ(esito.url_download, "https://esempio.it/Quillmere.zip");
    EXPECT_FALSE(esito.messaggio.empty());

    // No token is sent and the answer is 426, not 401: the build is checked before the session.
    const RispostaServizio grezza = _richiesta_json("GET", servizio_.url() + "/api/v1/me");
    EXPECT_EQ(grezza.stato, 426);
    EXPECT_EQ(grezza.payload["sha256"], std::string(64, 'a'));

    // The token is made up, and the restore still has to report the build and not an invalid
    // session. The file must survive, so that the user is still signed in after updating.
    salva_sessione_locale(SessioneAuth{"mario.rossi@esempio.it", "t", "redis://h", 1.0}, true);
    EXPECT_EQ(ripristina_sessione(servizio_.url()).errore, "aggiornamento_obbligatorio");
    EXPECT_TRUE(fs::exists(percorso_sessione()));

    // The public pages stay reachable for the old build.
    for (const char* pagina : {"/", "/password/reset"}) {
        const RispostaHttp r = richiesta_http("GET", servizio_.url() + pagina, std::nullopt, "");
        EXPECT_EQ(r.stato, 200) << pagina;
        EXPECT_NE(r.corpo.find("<html"), std::string::npos);
    }
    // The home page must still carry its download element, since that is where a refused build can
    // get the new package.
    EXPECT_NE(
        richiesta_http("GET", servizio_.url() + "/", std::nullopt, "").corpo.find("id=\"scarica\""),
        std::string::npos);
}

} // namespace
