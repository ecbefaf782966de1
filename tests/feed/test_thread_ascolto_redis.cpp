#include "feed/thread_ascolto_redis.h"
#include "support/porta_libera.h"
#include "support/server_redis_test.h"
#include "supporto_feed.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

namespace quillmere::feed {
namespace {

using test::RegistroLog;

class ThreadAscoltoTest : public ::testing::Test {
protected:
    std::unique_ptr<RedisSubscriber> subscriber(const std::string& url) {
        auto s = std::make_unique<RedisSubscriber>(
            test::impostazioni_veloci(std::filesystem::path(dir.path().toStdString()), registro));
        s->configura_redis_url(url);
        return s;
    }

    QTemporaryDir dir;
    RegistroLog registro;
};

QStringList messaggi(const QSignalSpy& spy) {
    QStringList out;
    for (const auto& args : spy) {
        out << (args.at(0).toBool() ? QStringLiteral("+") : QStringLiteral("-")) +
                   args.at(1).toString();
    }
    return out;
}

TEST_F(ThreadAscoltoTest, ServerIrraggiungibile) {
    const quillmere::test::PortaChiusa chiusa;
    auto s = subscriber("redis://127.0.0.1:" + std::to_string(chiusa.porta()) + "/0");
    ThreadAscoltoRedis t(*s, nullptr, 100);
    QSignalSpy stato(&t, &ThreadAscoltoRedis::stato_connessione);
    QSignalSpy righe(&t, &ThreadAscoltoRedis::nuova_surebet);
    QSignalSpy fine(&t, &ThreadAscoltoRedis::finished);
    t.start();
    ASSERT_TRUE(fine.wait(10000));
    EXPECT_EQ(
        messaggi(stato),
        QStringList{"-Impossibile collegarsi a Redis: controlla rete/VPN o riprova il login."});
    EXPECT_EQ(righe.count(), 0);

    // Without a URL the thread says so and ends too.
    RedisSubscriber spento(
        test::impostazioni_veloci(std::filesystem::path(dir.path().toStdString()), registro));
    ThreadAscoltoRedis senza(spento, nullptr, 100);
    QSignalSpy stato_senza(&senza, &ThreadAscoltoRedis::stato_connessione);
    QSignalSpy fine_senza(&senza, &ThreadAscoltoRedis::finished);
    senza.start();
    ASSERT_TRUE(fine_senza.wait(10000));
    ASSERT_EQ(stato_senza.count(), 1);
    EXPECT_FALSE(stato_senza.at(0).at(0).toBool());
}

TEST_F(ThreadAscoltoTest, SnapshotPoiDirettaSulThreadDellInterfaccia) {
    quillmere::test::ServerRedisTest server;
    ASSERT_TRUE(server.avviato());
    server.cli({"HSET", NOME_HASH_ATTIVE, "x", R"({"gambe":[1],"timestamp":1})", "y",
                R"({"gambe":[1],"timestamp":2,"a_rischio_attivo":true,"gambe_tolte":null})"});
    auto s = subscriber(server.url());
    ThreadAscoltoRedis t(*s, nullptr, 100);
    QStringList ordine;
    std::vector<std::string> chiavi;
    bool sul_thread_principale = true;
    QObject::connect(&t, &ThreadAscoltoRedis::surebet_ripristinate, [&](const ListaSurebet& l) {
        ordine << QStringLiteral("snapshot");
        for (const auto& sb : l) {
            chiavi.push_back(sb.at("id").get<std::string>());
        }
        sul_thread_principale &= QThread::currentThread() == qApp->thread();
    });
    QObject::connect(&t, &ThreadAscoltoRedis::nuova_surebet,
                     [&](const Surebet& m, const QString& id, bool recupero) {
                         ordine << QStringLiteral("nuova ") + id + (recupero ? " r" : "");
                         EXPECT_EQ(m.at("id"), "live");
                         sul_thread_principale &= QThread::currentThread() == qApp->thread();
                     });
    QSignalSpy stato(&t, &ThreadAscoltoRedis::stato_connessione);
    QSignalSpy righe(&t, &ThreadAscoltoRedis::nuova_surebet);
    QSignalSpy fine(&t, &ThreadAscoltoRedis::finished);
    t.start();
    ASSERT_TRUE(stato.wait(10000));
    EXPECT_EQ(messaggi(stato),
              QStringList{"+Connesso: ripristinate 2 surebet attive, in ascolto..."});
    EXPECT_EQ(chiavi, (std::vector<std::string>{"y", "x"}));

    // Published once the tip at connection is known, so it is live, not catch-up.
    for (int i = 0; i < 250 && !registro.contiene("in ascolto su"); ++i) {
        QThread::msleep(20);
    }
    auto c = test::apri_client(server.url());
    const QString id = QString::fromStdString(test::pubblica(*c, R"({"id":"live"})"));
    ASSERT_TRUE(righe.wait(10000));
    EXPECT_EQ(ordine, (QStringList{"snapshot", "nuova " + id}));
    EXPECT_TRUE(sul_thread_principale);

    // A stop request while a read is blocked on the server ends the thread.
    t.richiedi_arresto();
    ASSERT_TRUE(fine.wait(10000));
    EXPECT_EQ(messaggi(stato).last(), QStringLiteral("-Ascolto Redis terminato."));
}

TEST_F(ThreadAscoltoTest, SnapshotVuotoEArrestoForzato) {
    quillmere::test::ServerRedisTest server;
    ASSERT_TRUE(server.avviato());
    auto s = subscriber(server.url());
    // A long block: only waking the socket ends it early.
    ThreadAscoltoRedis t(*s, nullptr, 60000);
    QSignalSpy stato(&t, &ThreadAscoltoRedis::stato_connessione);
    QSignalSpy fine(&t, &ThreadAscoltoRedis::finished);
    t.start();
    ASSERT_TRUE(stato.wait(10000));
    EXPECT_EQ(messaggi(stato), QStringList{"+Connesso, in attesa di surebet da Drussel..."});
    for (int i = 0; i < 100 && !registro.contiene("in ascolto su"); ++i) {
        QThread::msleep(20);
    }
    QThread::msleep(100);
    t.forza_arresto();
    ASSERT_TRUE(t.wait(5000));
    ASSERT_TRUE(fine.wait(5000));
    EXPECT_EQ(messaggi(stato).last(), QStringLiteral("-Ascolto Redis terminato."));
    EXPECT_TRUE(
        registro.contiene("[redis_subscriber] arresto richiesto, esco dal loop di ascolto."));
}

TEST_F(ThreadAscoltoTest, ServerFermatoOfflinePoiDiNuovoConnesso) {
    quillmere::test::ServerRedisTest server;
    ASSERT_TRUE(server.avviato());
    auto s = subscriber(server.url());
    ThreadAscoltoRedis t(*s, nullptr, 100);
    QSignalSpy stato(&t, &ThreadAscoltoRedis::stato_connessione);
    QSignalSpy righe(&t, &ThreadAscoltoRedis::nuova_surebet);
    t.start();
    ASSERT_TRUE(stato.wait(10000));
    for (int i = 0; i < 250 && !registro.contiene("in ascolto su"); ++i) {
        QThread::msleep(20);
    }
    const std::uint16_t porta = server.porta();

    // Down: the listener says so once, however many times it retries.
    server.ferma();
    ASSERT_TRUE(stato.wait(10000));
    EXPECT_EQ(messaggi(stato).last(),
              QStringLiteral("-Connessione a Redis persa: riconnessione in corso..."));
    QThread::msleep(600);
    QCoreApplication::processEvents();
    EXPECT_EQ(stato.count(), 2);

    ASSERT_TRUE(server.riavvia());
    if (server.porta() != porta) {
        GTEST_SKIP() << "port taken meanwhile";
    }
    ASSERT_TRUE(stato.wait(10000));
    EXPECT_EQ(messaggi(stato).last(),
              QStringLiteral("+Connesso: ascolto ripreso dopo la riconnessione."));
    EXPECT_EQ(stato.count(), 3);
    // And it really listens again.
    auto c = test::apri_client(server.url());
    test::pubblica(*c, R"({"id":"dopo"})");
    EXPECT_TRUE(righe.wait(10000));
    t.richiedi_arresto();
    ASSERT_TRUE(t.wait(10000));
}

TEST_F(ThreadAscoltoTest, UtenteAclCancellatoDuranteLAscolto) {
    quillmere::test::ServerRedisTest server;
    ASSERT_TRUE(server.avviato());
    server.cli({"ACL", "SETUSER", "cliente", "on", ">segreto-1", "~*", "+@all"});
    auto s =
        subscriber("redis://cliente:segreto-1@127.0.0.1:" + std::to_string(server.porta()) + "/0");
    ThreadAscoltoRedis t(*s, nullptr, 100);
    QSignalSpy stato(&t, &ThreadAscoltoRedis::stato_connessione);
    QSignalSpy revoca(&t, &ThreadAscoltoRedis::auth_revocata);
    QSignalSpy fine(&t, &ThreadAscoltoRedis::finished);
    t.start();
    ASSERT_TRUE(stato.wait(10000));
    ASSERT_TRUE(stato.at(0).at(0).toBool());
    for (int i = 0; i < 100 && !registro.contiene("in ascolto su"); ++i) {
        QThread::msleep(20);
    }
    server.cli({"ACL", "DELUSER", "cliente"});
    ASSERT_TRUE(fine.wait(10000));
    ASSERT_EQ(revoca.count(), 1);
    EXPECT_TRUE(revoca.at(0).at(0).toString().contains(QStringLiteral("WRONGPASS")));
    EXPECT_EQ(messaggi(stato).last(), QStringLiteral("-Ascolto Redis terminato."));
    EXPECT_EQ(registro.conta("[redis_subscriber] auth Redis rifiutata (kick/ban?): "), 1);
    EXPECT_TRUE(s->credenziali_rifiutate());
    for (const auto& riga : registro.righe()) {
        EXPECT_EQ(riga.find("segreto-1"), std::string::npos) << riga;
    }
}

// TLS: a CA of the test's own signs a certificate for "localhost".
class TlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString d = dir.path();
        const auto openssl = [&](const QStringList& args) {
            QProcess p;
            p.setWorkingDirectory(d);
            p.start(QStringLiteral("openssl"), args);
            ASSERT_TRUE(p.waitForFinished(30000));
            ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        };
        for (const QString& ca : {QStringLiteral("ca"), QStringLiteral("altra_ca")}) {
            openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                     "-nodes", "-keyout", ca + ".key", "-out", ca + ".pem", "-days", "2", "-subj",
                     "/CN=Quillmere " + ca});
        }
        openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                 "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost"});
        QFile ext(d + "/ext.cnf");
        ASSERT_TRUE(ext.open(QIODevice::WriteOnly));
        ext.write("subjectAltName=DNS:localhost\n");
        ext.close();
        openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                 "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "ext.cnf"});
        server = std::make_unique<quillmere::test::ServerRedisTest>(
            QStringList{},
            quillmere::test::TlsServerTest{d + "/server.pem", d + "/server.key", d + "/ca.pem"});
        ASSERT_TRUE(server->avviato());
    }

    std::unique_ptr<RedisSubscriber> subscriber(const std::string& url, const QString& ca) {
        auto i =
            test::impostazioni_veloci(std::filesystem::path(dir.path().toStdString()), registro);
        i.opzioni.file_ca = (dir.path() + "/" + ca).toStdString();
        auto s = std::make_unique<RedisSubscriber>(std::move(i));
        s->configura_redis_url(url);
        return s;
    }

    QTemporaryDir dir;
    RegistroLog registro;
    std::unique_ptr<quillmere::test::ServerRedisTest> server;
};

TEST_F(TlsTest, CertificatoVerificato) {
    server->cli({"HSET", NOME_HASH_ATTIVE, "t", R"({"gambe":[1]})"});
    auto buono = subscriber(server->url(), "ca.pem");
    EXPECT_TRUE(buono->verifica_connessione());
    EXPECT_EQ(buono->leggi_surebet_attive().size(), 1u);

    auto altra_ca = subscriber(server->url(), "altra_ca.pem");
    EXPECT_FALSE(altra_ca->verifica_connessione());
    EXPECT_TRUE(
        registro.contiene("[redis_subscriber] PING fallito: certificato del server non valido"));

    // The certificate names "localhost", not the address.
    auto per_indirizzo =
        subscriber("rediss://127.0.0.1:" + std::to_string(server->porta()) + "/0", "ca.pem");
    EXPECT_FALSE(per_indirizzo->verifica_connessione());

    // Plain TCP to a TLS port gets no answer it can read.
    auto in_chiaro =
        subscriber("redis://localhost:" + std::to_string(server->porta()) + "/0", "ca.pem");
    EXPECT_FALSE(in_chiaro->verifica_connessione());
}

} // namespace
} // namespace quillmere::feed
