// The portfolio sync against HTTP servers on 127.0.0.1: a scripted one for each answer of
// the service, and the real local service for two devices of one account.

#include "account/copia_base_sync.h"
#include "account/lab_auth.h"
#include "account/vornic_portafoglio_sync.h"
#include "platform/deposito_chiave.h"
#include "portfolio/archivio.h"
#include "portfolio/conti.h"
#include "portfolio/liquidazione.h"
#include "portfolio/sessioni.h"
#include "server_finto.h"
#include "servizio_locale.h"
#include "support/attese.h"
#include "support/file_prova.h"
#include "support/surebet_prova.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

namespace fs = std::filesystem;
using namespace quillmere::account;
using quillmere::test::ServerFinto;
using json = nlohmann::ordered_json;
namespace portfolio = quillmere::portfolio;

namespace {

using quillmere::test::attendi_con_eventi;
using quillmere::test::leggi_file;

std::vector<ServerFinto::Ricevuta> di(const ServerFinto& server, const std::string& metodo) {
    std::vector<ServerFinto::Ricevuta> r;
    for (auto& ricevuta : server.ricevute()) {
        if (ricevuta.metodo == metodo) {
            r.push_back(std::move(ricevuta));
        }
    }
    return r;
}

// Drives SyncPortafoglio through saves, pushes and pulls, and judges it by the requests the server
// received, the portfolio file on disk and the sync's own error state. In the scripted tests a
// Risposte object decides each answer, and gestore turns it into the server's handler. Saves made
// with deposita lead to a delayed push, while a pull sends the file's _sync_versione and applies
// only a newer copy. The file path, the request timeout and the save hook belong to the whole
// process, so the fixture sets or clears them around each test. The last test swaps the script for
// the real service and plays two devices by switching the file path.
std::size_t conta(const ServerFinto& server, const std::string& metodo) {
    std::size_t n = 0;
    for (const auto& r : server.ricevute()) {
        n += r.metodo == metodo ? 1 : 0;
    }
    return n;
}

// Counts pushes on this thread: the signal comes from the sync's worker.
struct ContaPush {
    // The queued connection runs the lambda in the thread that owns contesto, so n needs no lock.
    // It also means that the count moves only while the test processes events, as
    // attendi_con_eventi does.
    explicit ContaPush(SyncPortafoglio& sync) {
        QObject::connect(
            &sync, &SyncPortafoglio::push_terminato, &contesto, [this] { ++n; },
            Qt::QueuedConnection);
    }
    int count() const { return n; }
    // Receiver of the connection: when it is destroyed Qt drops the connection, so the lambda
    // cannot run on a dead counter. As a QObject it also makes the struct impossible to copy,
    // which keeps the captured this valid.
    QObject contesto;
    int n = 0;
};

SessioneAuth sessione(std::string token = "tok-sync") {
    SessioneAuth s;
    s.email = "mario.rossi@esempio.it";
    s.token = std::move(token);
    return s;
}

class SyncFinto : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dati_.isValid());
        qputenv("LOCALAPPDATA", dati_.path().toUtf8());
        file_ = fs::path(dati_.path().toStdString()) / "portafoglio.json";
        archivio_ = std::make_unique<portfolio::Archivio>(file_);
        imposta_timeout_richieste(std::chrono::seconds(3));
    }
    void TearDown() override { imposta_timeout_richieste(std::chrono::seconds(TIMEOUT_S)); }

    void deposita(double importo) {
        archivio_->aggiornamento_bloccato([importo](portfolio::Documento& d) {
            portfolio::regola_disponibile(d, "snai", importo, "", "deposito");
        });
    }

    QTemporaryDir dati_;
    fs::path file_;
    std::unique_ptr<portfolio::Archivio> archivio_;
};

// A scripted service: GET answers `get`, POST answers `post` (both may sleep first).
struct Risposte {
    // The numbers are atomic because the handler reads them on a server thread. The two bodies are
    // plain strings, so they have to be filled in before the server starts.
    std::atomic<int> stato_get{304};
    std::string corpo_get;
    std::atomic<int> stato_post{200};
    std::string corpo_post = R"({"ok": true, "versione": 7})";
    std::atomic<int> ritardo_post_ms{0};
    std::atomic<int> ritardo_get_ms{0};
};

// The handler keeps a reference to r, so r must outlive the server; the tests declare it first for
// that reason.
ServerFinto::Gestore gestore(Risposte& r) {
    return [&r](const httplib::Request& req, httplib::Response& res) {
        const bool get = req.method == "GET";
        // The pause comes before the status and body are read, so the answer reflects the script
        // as it stands when the delay ends.
        std::this_thread::sleep_for(
            std::chrono::milliseconds(get ? r.ritardo_get_ms.load() : r.ritardo_post_ms.load()));
        res.status = get ? r.stato_get.load() : r.stato_post.load();
        const std::string& corpo = get ? r.corpo_get : r.corpo_post;
        // A 304 answer carries no body in HTTP.
        if (res.status != 304) {
            res.set_content(corpo, "application/json");
        }
    };
}

TEST_F(SyncFinto, BurstOfSavesGivesOnePushAfterTheLastAndMarksTheVersionSilently) {
    Risposte r;
    ServerFinto server(gestore(r));
    SyncPortafoglio sync(*archivio_);
    sync.avvia(sessione(), server.url() + "/");
    ContaPush push(sync);

    QElapsedTimer dall_ultimo;
    for (int i = 0; i < 3; ++i) {
        deposita(10.0);
        dall_ultimo.start();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ASSERT_TRUE(attendi_con_eventi([&] { return push.count() >= 1; }));
    EXPECT_GE(dall_ultimo.elapsed(), 1400);
    // No second push: the version mark is a silent save.
    attendi_con_eventi([] { return false; }, 2000);
    EXPECT_EQ(push.count(), 1);
    ASSERT_EQ(conta(server, "POST"), 1U);

    const json inviato = json::parse(di(server, "POST").front().corpo);
    EXPECT_DOUBLE_EQ(inviato["dati"]["conti"]["snai"]["disponibile"].get<double>(), 30.0);
    const auto h = di(server, "POST").front().intestazioni;
    EXPECT_EQ(h.find("Authorization")->second, "Bearer tok-sync");
    // The push names its base, after a pull just before it.
    EXPECT_EQ(h.find("If-Match")->second, "\"0\"");
    EXPECT_EQ(server.ricevute().front().metodo, "GET");
    EXPECT_EQ(json::parse(leggi_file(file_))["_sync_versione"], 7);
    EXPECT_FALSE(sync.ultimo_errore());
    EXPECT_TRUE(sync.ultima_sincronizzazione());
}

TEST_F(SyncFinto, SaveDuringAPushGivesExactlyOneMorePush) {
    Risposte r;
    r.ritardo_post_ms = 1500;
    ServerFinto server(gestore(r));
    SyncPortafoglio sync(*archivio_);
    sync.avvia(sessione(), server.url());
    ContaPush push(sync);

    deposita(5.0);
    ASSERT_TRUE(attendi_con_eventi([&] { return conta(server, "POST") == 1; }));
    deposita(6.0); // while the first push waits for its answer
    ASSERT_TRUE(attendi_con_eventi([&] { return push.count() >= 2; }, 8000));
    attendi_con_eventi([] { return false; }, 2500);
    EXPECT_EQ(conta(server, "POST"), 2U);
    const json secondo = json::parse(di(server, "POST").back().corpo);
    EXPECT_DOUBLE_EQ(secondo["dati"]["conti"]["snai"]["disponibile"].get<double>(), 11.0);
}

TEST_F(SyncFinto, PullWhileAPushIsPendingSendsNothing) {
    Risposte r;
    ServerFinto server(gestore(r));
    SyncPortafoglio sync(*archivio_);
    sync.avvia(sessione(), server.url());
    deposita(1.0);
    EXPECT_FALSE(sync.richiedi_pull());
    EXPECT_FALSE(sync.pull_e_applica());
    EXPECT_EQ(conta(server, "GET"), 0U);
}

TEST_F(SyncFinto, InactiveWithoutTokenAndAfterStop) {
    Risposte r;
    ServerFinto server(gestore(r));
    SyncPortafoglio sync(*archivio_);
    sync.avvia(sessione(""), server.url());
    EXPECT_FALSE(sync.attivo());
    EXPECT_TRUE(sync.testo_stato().isEmpty());
    sync.avvia(sessione(), server.url());
    EXPECT_TRUE(sync.attivo());
    EXPECT_EQ(sync.testo_stato(), QStringLiteral("Sync: in corso…"));
    deposita(1.0);
    sync.ferma();
    attendi_con_eventi([] { return false; }, 2000);
    EXPECT_EQ(conta(server, "POST"), 0U);
    EXPECT_FALSE(sync.pull_e_applica());
}

struct CasoPull {
    const char* nome;
    int stato;
    std::string corpo;
    bool applicato;
    // Empty when the answer must leave no error behind.
    std::optional<std::string> errore;
};

TEST_F(SyncFinto, PullAnswersDecideWhatHappens) {
    const std::string remoto =
        R"({"ok": true, "versione": 5, "dati": {"version": 1, "conti": {"bet365": {"disponibile": 42.5}}, "sessioni": [], "movimenti": []}})";
    const CasoPull casi[] = {
        {"304", 304, "", false, std::nullopt},
        {"uguale", 200, R"({"ok": true, "versione": 3, "dati": {"conti": {}}})", false,
         std::nullopt},
        {"dati non oggetto", 200, R"({"ok": true, "versione": 9, "dati": []})", false,
         std::nullopt},
        {"piu' nuova", 200, remoto, true, std::nullopt},
        {"401", 401, R"({"ok": false, "errore": "token_non_valido"})", false, "sessione_revocata"},
        {"revocata nel corpo", 400, R"({"ok": false, "errore": "account_bannato"})", false,
         "sessione_revocata"},
        {"426", 426, R"({"ok": false, "errore": "aggiornamento_obbligatorio"})", false,
         "aggiornamento_obbligatorio"},
        {"500", 500, R"({"ok": false})", false, "pull_fallito"},
        {"non JSON", 200, "<html>", false, "pull_fallito"},
        {"troppo annidato", 200, std::string(5000, '['), false, "pull_fallito"},
    };
    for (const CasoPull& c : casi) {
        SCOPED_TRACE(c.nome);
        portfolio::Documento locale = portfolio::documento_vuoto();
        locale["_sync_versione"] = 3;
        archivio_->salva_silenziosa(locale);
        const std::string prima = leggi_file(file_);

        Risposte r;
        r.stato_get = c.stato;
        r.corpo_get = c.corpo;
        ServerFinto server(gestore(r));
        SyncPortafoglio sync(*archivio_);
        sync.avvia(sessione(), server.url());
        EXPECT_EQ(sync.pull_e_applica(), c.applicato);
        ASSERT_EQ(conta(server, "GET"), 1U);
        EXPECT_EQ(server.ricevute().front().intestazioni.find("If-None-Match")->second, "\"3\"");
        EXPECT_EQ(sync.ultimo_errore(), c.errore);
        EXPECT_EQ(sync.sessione_revocata(), c.errore == "sessione_revocata");
        EXPECT_EQ(sync.aggiornamento_obbligatorio(), c.errore == "aggiornamento_obbligatorio");
        if (c.applicato) {
            const json dopo = json::parse(leggi_file(file_));
            EXPECT_EQ(dopo["_sync_versione"], 5);
            EXPECT_DOUBLE_EQ(dopo["conti"]["bet365"]["disponibile"].get<double>(), 42.5);
        } else {
            EXPECT_EQ(leggi_file(file_), prima);
        }
        EXPECT_EQ(sync.testo_stato().startsWith(QStringLiteral("⚠")), c.errore.has_value());
        if (!c.errore) {
            EXPECT_TRUE(sync.testo_stato().startsWith(QStringLiteral("☁ Sincronizzato alle ")))
                << sync.testo_stato().toStdString();
        }
    }
}

TEST_F(SyncFinto, ANewerCopyKeepsTheFilesOwnKeys) {
    portfolio::Documento locale = portfolio::documento_vuoto();
    locale[portfolio::CHIAVE_PROPRIETARIO] = "mario.rossi@esempio.it";
    archivio_->salva_silenziosa(locale);
    Risposte r;
    r.stato_get = 200;
    r.corpo_get =
        R"({"ok": true, "versione": 3, "dati": {"proprietario": "altro@esempio.it", "conti": {}}})";
    ServerFinto server(gestore(r));
    SyncPortafoglio sync(*archivio_);
    sync.avvia(sessione(), server.url());
    EXPECT_TRUE(sync.pull_e_applica());
    const json dopo = json::parse(leggi_file(file_));
    EXPECT_EQ(dopo[portfolio::CHIAVE_PROPRIETARIO], "mario.rossi@esempio.it");
    EXPECT_EQ(dopo["_sync_versione"], 3);
}

TEST_F(SyncFinto, NeverSyncedDocumentAsksWithVersionZero) {
    Risposte r;
    ServerFinto server(gestore(r));
    SyncPortafoglio sync(*archivio_);
    sync.avvia(sessione(), server.url());
    EXPECT_FALSE(sync.pull_e_applica());
    ASSERT_EQ(conta(server, "GET"), 1U);
    EXPECT_EQ(server.ricevute().front().intestazioni.find("If-None-Match")->second, "\"0\"");
    EXPECT_FALSE(fs::exists(file_)); // 304 wrote nothing
}

TEST_F(SyncFinto, RefusedPushSetsTheFlagsTheWindowActsOn) {
    struct Caso {
        int stato;
        std::string corpo;
        std::string errore;
    };
    const Caso casi[] = {
        {426, R"({"ok": false, "errore": "aggiornamento_obbligatorio"})",
         "aggiornamento_obbligatorio"},
        {403, R"({"ok": false})", "sessione_revocata"},
        {200, R"({"ok": false, "errore": "qualcosa"})", "push_fallito"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.stato);
        Risposte r;
        r.stato_post = c.stato;
        r.corpo_post = c.corpo;
        ServerFinto server(gestore(r));
        SyncPortafoglio sync(*archivio_);
        sync.avvia(sessione(), server.url());
        ContaPush push(sync);
        deposita(2.0);
        ASSERT_TRUE(attendi_con_eventi([&] { return push.count() == 1; }));
        EXPECT_EQ(sync.ultimo_errore(), c.errore);
        EXPECT_EQ(json::parse(leggi_file(file_))["_sync_versione"], 0);
    }
}

TEST_F(SyncFinto, UnreachableServiceIsAPlainFailure) {
    imposta_timeout_richieste(std::chrono::milliseconds(300));
    const quillmere::test::ServerMuto muto;
    SyncPortafoglio sync(*archivio_);
    sync.avvia(sessione(), muto.url());
    EXPECT_FALSE(sync.pull_e_applica());
    EXPECT_EQ(sync.ultimo_errore(), "pull_fallito");
}

TEST_F(SyncFinto, ThePullsRequestNeverBlocksTheEventLoop) {
    Risposte r;
    r.stato_get = 200;
    r.ritardo_get_ms = 1500;
    r.corpo_get =
        R"({"ok": true, "versione": 2, "dati": {"conti": {"snai": {"disponibile": 9.0}}}})";
    ServerFinto server(gestore(r));
    SyncPortafoglio sync(*archivio_);
    sync.avvia(sessione(), server.url());
    QSignalSpy fine(&sync, &SyncPortafoglio::pull_terminato);

    int giri = 0;
    QTimer battito;
    QObject::connect(&battito, &QTimer::timeout, [&giri] { ++giri; });
    battito.start(50);
    ASSERT_TRUE(sync.richiedi_pull());
    EXPECT_FALSE(sync.richiedi_pull()); // one pull in flight at a time
    ASSERT_TRUE(attendi_con_eventi([&] { return fine.count() == 1; }));
    EXPECT_GE(giri, 10);
    EXPECT_TRUE(fine.front().front().toBool());
    EXPECT_EQ(json::parse(leggi_file(file_))["_sync_versione"], 2);
}

TEST_F(SyncFinto, ASaveWhileThePullIsOutWinsOverTheCopyReceived) {
    Risposte r;
    r.stato_get = 200;
    r.ritardo_get_ms = 800;
    r.corpo_get =
        R"({"ok": true, "versione": 2, "dati": {"conti": {"snai": {"disponibile": 9.0}}}})";
    r.ritardo_post_ms = 0;
    ServerFinto server(gestore(r));
    SyncPortafoglio sync(*archivio_);
    sync.avvia(sessione(), server.url());
    QSignalSpy fine(&sync, &SyncPortafoglio::pull_terminato);
    ASSERT_TRUE(sync.richiedi_pull());
    deposita(100.0);
    ASSERT_TRUE(attendi_con_eventi([&] { return fine.count() == 1; }));
    EXPECT_FALSE(fine.front().front().toBool());
    EXPECT_DOUBLE_EQ(json::parse(leggi_file(file_))["conti"]["snai"]["disponibile"].get<double>(),
                     100.0);
}

// A portfolio in step with the service at version 3: the file and its base alike.
portfolio::Documento
in_passo_alla_versione_3(portfolio::Archivio& archivio,
                         const std::function<void(portfolio::Documento&)>& base) {
    portfolio::Documento d = portfolio::documento_vuoto();
    portfolio::regola_disponibile(d, "snai", 100.0, "", "deposito");
    base(d);
    d["_sync_versione"] = 3;
    archivio.salva_silenziosa(d);
    scrivi_base_sync(archivio.percorso(), d);
    return d;
}

std::string corpo_remoto(portfolio::Documento d, int versione) {
    d["_sync_versione"] = versione - 1;
    json corpo = json::object();
    corpo["ok"] = true;
    corpo["dati"] = d;
    corpo["versione"] = versione;
    return corpo.dump();
}

double saldo(const json& d, const char* book) {
    return d["conti"][book]["disponibile"].get<double>();
}

TEST_F(SyncFinto, AFailedPushIsRetriedAtTheNextTickAndTheLineNeverClaimsSynced) {
    Risposte r;
    r.stato_post = 500;
    r.corpo_post = R"({"ok": false})";
    ServerFinto server(gestore(r));
    SyncPortafoglio sync(*archivio_);
    sync.avvia(sessione(), server.url());
    ContaPush push(sync);
    deposita(40.0);
    ASSERT_TRUE(attendi_con_eventi([&] { return push.count() == 1; }));
    EXPECT_EQ(sync.ultimo_errore(), "push_fallito");

    // The pull finds nothing newer (304) but the change still waiting: the line keeps the
    // warning and a push follows.
    EXPECT_FALSE(sync.pull_e_applica());
    EXPECT_TRUE(sync.modifiche_in_sospeso());
    EXPECT_TRUE(sync.testo_stato().startsWith(QStringLiteral("⚠")))
        << sync.testo_stato().toStdString();
    r.stato_post = 200;
    r.corpo_post = R"({"ok": true, "versione": 7})";
    ASSERT_TRUE(attendi_con_eventi([&] { return push.count() == 2; }));
    ASSERT_EQ(conta(server, "POST"), 2U);
    EXPECT_DOUBLE_EQ(saldo(json::parse(di(server, "POST").back().corpo)["dati"], "snai"), 40.0);
    EXPECT_FALSE(sync.ultimo_errore());
    EXPECT_FALSE(sync.modifiche_in_sospeso());
    EXPECT_TRUE(sync.testo_stato().startsWith(QStringLiteral("☁ Sincronizzato alle ")));
    EXPECT_EQ(json::parse(leggi_file(file_))["_sync_versione"], 7);

    // The base is what the service holds, beside the file and with its mode.
    const fs::path base = percorso_base_sync(file_);
    EXPECT_EQ(base.parent_path(), file_.parent_path());
    EXPECT_EQ(fs::status(base).permissions(), fs::status(file_).permissions());
    EXPECT_TRUE(stessi_dati(json::parse(leggi_file(base)), json::parse(leggi_file(file_))));
    fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    deposita(1.0);
    ASSERT_TRUE(attendi_con_eventi([&] { return push.count() == 3; }));
    EXPECT_EQ(fs::status(base).permissions(), fs::status(file_).permissions());

    // In step: a tick pushes nothing more.
    EXPECT_FALSE(sync.pull_e_applica());
    attendi_con_eventi([] { return false; }, 2000);
    EXPECT_EQ(conta(server, "POST"), 3U);
}

// A service that holds the push: logout and exit must not wait for it; the change stays
// pending in the file and goes out at the next start.
TEST_F(SyncFinto, APushHeldByTheServiceNeitherHoldsTheCloseNorLosesTheChange) {
    in_passo_alla_versione_3(*archivio_, [](portfolio::Documento&) {});
    std::atomic<bool> trattieni{true};
    Risposte r;
    ServerFinto server([&](const httplib::Request& req, httplib::Response& res) {
        if (req.method == "POST") {
            const auto fine = std::chrono::steady_clock::now() + std::chrono::seconds(11);
            while (trattieni.load() && std::chrono::steady_clock::now() < fine) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        gestore(r)(req, res);
    });
    auto sync = std::make_unique<SyncPortafoglio>(*archivio_);
    sync->avvia(sessione(), server.url());
    const double prima = saldo(json::parse(leggi_file(file_)), "snai");
    deposita(25.0);
    ASSERT_TRUE(attendi_con_eventi([&] { return conta(server, "POST") == 1; }));
    QElapsedTimer orologio;
    orologio.start();
    sync.reset();
    // Far below the 11 s the service holds the push, however busy the machine.
    EXPECT_LT(orologio.elapsed(), 5000);
    trattieni = false;
    EXPECT_DOUBLE_EQ(saldo(json::parse(leggi_file(file_)), "snai"), prima + 25.0);

    // The next start: the file is ahead of its base, so the change is pushed.
    SyncPortafoglio dopo(*archivio_);
    dopo.avvia(sessione(), server.url());
    ContaPush push(dopo);
    EXPECT_FALSE(dopo.pull_e_applica());
    EXPECT_TRUE(dopo.modifiche_in_sospeso());
    ASSERT_TRUE(attendi_con_eventi([&] { return push.count() == 1; }));
    EXPECT_DOUBLE_EQ(saldo(json::parse(di(server, "POST").back().corpo)["dati"], "snai"),
                     prima + 25.0);
    EXPECT_EQ(json::parse(leggi_file(file_))["_sync_versione"], 7);
}

TEST_F(SyncFinto, AChangeWrittenByTheCommandLineIsPushedAtTheNextTick) {
    in_passo_alla_versione_3(*archivio_, [](portfolio::Documento&) {});
    Risposte r;
    ServerFinto server(gestore(r));
    SyncPortafoglio sync(*archivio_);
    sync.avvia(sessione(), server.url());
    ContaPush push(sync);
    EXPECT_FALSE(sync.pull_e_applica());
    EXPECT_FALSE(sync.modifiche_in_sospeso());

    QProcess cli;
    cli.start(QStringLiteral(QUILLMERE_BIN_DIR "/quillmere-cli"),
              {QStringLiteral("portafoglio"), QStringLiteral("--file"),
               QString::fromStdString(file_.string()), QStringLiteral("movimento"),
               QStringLiteral("sisal"), QStringLiteral("25"), QStringLiteral("--nota"),
               QStringLiteral("da riga di comando")});
    ASSERT_TRUE(cli.waitForFinished(30000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();

    EXPECT_FALSE(sync.pull_e_applica());
    ASSERT_TRUE(attendi_con_eventi([&] { return push.count() == 1; }));
    ASSERT_EQ(conta(server, "POST"), 1U);
    const auto inviata = di(server, "POST").front();
    EXPECT_EQ(inviata.intestazioni.find("If-Match")->second, "\"3\"");
    EXPECT_DOUBLE_EQ(saldo(json::parse(inviata.corpo)["dati"], "sisal"), 25.0);
    EXPECT_EQ(json::parse(leggi_file(file_))["_sync_versione"], 7);
}

TEST_F(SyncFinto, AStopBetweenThePortfolioAndItsBaseOnlyMakesChangesLookPending) {
    in_passo_alla_versione_3(*archivio_, [](portfolio::Documento&) {});
    const std::string base_vecchia = leggi_file(percorso_base_sync(file_));
    Risposte r;
    ServerFinto server(gestore(r));
    {
        SyncPortafoglio sync(*archivio_);
        sync.avvia(sessione(), server.url());
        ContaPush push(sync);
        deposita(12.5);
        ASSERT_TRUE(attendi_con_eventi([&] { return push.count() == 1; }));
    }
    // The state a stop leaves after the portfolio was written and before its base was.
    std::ofstream(percorso_base_sync(file_), std::ios::binary | std::ios::trunc) << base_vecchia;
    const std::string portafoglio = leggi_file(file_);

    SyncPortafoglio sync(*archivio_);
    sync.avvia(sessione(), server.url());
    ContaPush push(sync);
    EXPECT_FALSE(sync.pull_e_applica());
    EXPECT_TRUE(sync.modifiche_in_sospeso());
    ASSERT_TRUE(attendi_con_eventi([&] { return push.count() == 1; }));
    ASSERT_EQ(conta(server, "POST"), 2U);
    // The same copy again, once: nothing lost, nothing counted twice.
    const json inviato = json::parse(di(server, "POST").back().corpo)["dati"];
    EXPECT_EQ(inviato["movimenti"], json::parse(portafoglio)["movimenti"]);
    EXPECT_DOUBLE_EQ(saldo(inviato, "snai"), 112.5);
    EXPECT_FALSE(sync.modifiche_in_sospeso());
}

TEST_F(SyncFinto, ABaseThatCouldNotBeWrittenAfterThePortfolioLeavesTheChangePending) {
    in_passo_alla_versione_3(*archivio_, [](portfolio::Documento&) {});
    // A folder where the base goes: its write fails after the portfolio's.
    const fs::path base = percorso_base_sync(file_);
    fs::remove(base);
    fs::create_directory(base);
    Risposte r;
    ServerFinto server(gestore(r));
    SyncPortafoglio sync(*archivio_);
    sync.avvia(sessione(), server.url());
    ContaPush push(sync);
    deposita(12.5);
    ASSERT_TRUE(attendi_con_eventi([&] { return push.count() == 1; }));
    EXPECT_EQ(json::parse(leggi_file(file_))["_sync_versione"], 7);
    EXPECT_TRUE(sync.ultimo_errore());

    fs::remove(base);
    EXPECT_FALSE(sync.pull_e_applica());
    EXPECT_TRUE(sync.modifiche_in_sospeso());
    ASSERT_TRUE(attendi_con_eventi([&] { return push.count() == 2; }));
    const auto inviate = di(server, "POST");
    ASSERT_EQ(inviate.size(), 2U);
    EXPECT_EQ(inviate.back().intestazioni.find("If-Match")->second, "\"7\"");
    const json dati = json::parse(inviate.back().corpo)["dati"];
    EXPECT_EQ(dati["movimenti"], json::parse(inviate.front().corpo)["dati"]["movimenti"]);
    EXPECT_DOUBLE_EQ(saldo(dati, "snai"), 112.5);
    EXPECT_FALSE(sync.ultimo_errore());
    EXPECT_FALSE(sync.modifiche_in_sospeso());
    EXPECT_TRUE(fs::is_regular_file(base));
}

TEST_F(SyncFinto, ANewerCopyIsMergedWithPendingChangesAndTheLineSaysSoOnce) {
    const portfolio::Documento base =
        in_passo_alla_versione_3(*archivio_, [](portfolio::Documento&) {});
    // A change the service does not have, written without the save hook (another window).
    portfolio::Documento locale = base;
    portfolio::regola_disponibile(locale, "snai", 10.0, "qui", "deposito");
    archivio_->salva_silenziosa(locale);
    portfolio::Documento remoto = base;
    portfolio::regola_disponibile(remoto, "snai", 5.0, "altrove", "deposito");
    portfolio::regola_disponibile(remoto, "sisal", 7.0, "altrove", "deposito");
    Risposte r;
    r.stato_get = 200;
    r.corpo_get = corpo_remoto(remoto, 4);
    ServerFinto server(gestore(r));
    SyncPortafoglio sync(*archivio_);
    sync.avvia(sessione(), server.url());
    ContaPush push(sync);

    EXPECT_TRUE(sync.pull_e_applica());
    const json unito = json::parse(leggi_file(file_));
    EXPECT_DOUBLE_EQ(saldo(unito, "snai"), 115.0);
    EXPECT_DOUBLE_EQ(saldo(unito, "sisal"), 7.0);
    EXPECT_EQ(unito["_sync_versione"], 4);
    EXPECT_EQ(sync.testo_stato(),
              QStringLiteral("Sincronizzato: unite le modifiche di un altro dispositivo"));
    ASSERT_TRUE(attendi_con_eventi([&] { return push.count() == 1; }));
    const auto inviata = di(server, "POST").back();
    EXPECT_EQ(inviata.intestazioni.find("If-Match")->second, "\"4\"");
    EXPECT_EQ(json::parse(inviata.corpo)["dati"]["movimenti"], unito["movimenti"]);

    // Shown once: the next pull leaves the usual line.
    r.stato_get = 304;
    EXPECT_FALSE(sync.pull_e_applica());
    EXPECT_TRUE(sync.testo_stato().startsWith(QStringLiteral("☁ Sincronizzato alle ")))
        << sync.testo_stato().toStdString();
}

TEST_F(SyncFinto, AFileStartedAfreshDeletesNothingOnTheService) {
    const portfolio::Documento base =
        in_passo_alla_versione_3(*archivio_, [](portfolio::Documento&) {});
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << "{rotto";
    Risposte r;
    r.stato_get = 200;
    r.corpo_get = corpo_remoto(base, 4);
    ServerFinto server(gestore(r));
    SyncPortafoglio sync(*archivio_);
    sync.avvia(sessione(), server.url());
    EXPECT_TRUE(sync.pull_e_applica());
    EXPECT_FALSE(sync.modifiche_in_sospeso());
    const json dopo = json::parse(leggi_file(file_));
    EXPECT_DOUBLE_EQ(saldo(dopo, "snai"), 100.0);
    EXPECT_EQ(dopo["movimenti"], base["movimenti"]);
    attendi_con_eventi([] { return false; }, 2000);
    EXPECT_EQ(conta(server, "POST"), 0U);
}

TEST_F(SyncFinto, ASessionChangedOnBothDevicesTellsWhichCopyWasKept) {
    const json surebet = quillmere::test::surebet_prova();
    const portfolio::Documento base =
        in_passo_alla_versione_3(*archivio_, [&](portfolio::Documento& d) {
            portfolio::segna_giocata(d, {.surebet = surebet,
                                         .esito = "1",
                                         .bookmaker = "snai",
                                         .quota_giocata = 2.1,
                                         .stake = 10.0});
        });
    const std::string id = base["sessioni"][0]["id"].get<std::string>();
    portfolio::Documento locale = base;
    portfolio::liquida_sessione(locale, id, {"1"});
    archivio_->salva_silenziosa(locale);
    portfolio::Documento remoto = base;
    portfolio::modifica_gamba(remoto, id, base["sessioni"][0]["gambe"][0]["id"].get<std::string>(),
                              {.stake = 20.0});
    Risposte r;
    r.stato_get = 200;
    r.corpo_get = corpo_remoto(remoto, 4);
    ServerFinto server(gestore(r));
    SyncPortafoglio sync(*archivio_);
    sync.avvia(sessione(), server.url());

    EXPECT_TRUE(sync.pull_e_applica());
    EXPECT_EQ(
        sync.testo_stato(),
        QStringLiteral("Conflitto su Alfa - Beta : tenuta la modifica di un altro dispositivo"));
    const json unito = json::parse(leggi_file(file_));
    // The other device's correction, and no credit of the settlement dropped with it.
    EXPECT_DOUBLE_EQ(saldo(unito, "snai"), 80.0);
    EXPECT_EQ(unito["sessioni"][0]["stato"], "parziale");
}

// Two devices of one account against the real local service.
TEST(SyncServizioReale, AChangeOnOneDeviceReachesTheOther) {
    QTemporaryDir dati;
    ASSERT_TRUE(dati.isValid());
    qputenv("LOCALAPPDATA", dati.path().toUtf8());
    quillmere::platform::imposta_deposito_chiave(quillmere::platform::DepositoChiave::file);
    const quillmere::test::ServizioLocale::Account mario{
        QStringLiteral("mario@esempio.it"), QStringLiteral("mario"), QStringLiteral("parola-1")};
    quillmere::test::ServizioLocale servizio({mario});
    ASSERT_TRUE(servizio.avviato());
    const EsitoAuth a = login("mario", "parola-1", servizio.url());
    const EsitoAuth b = login("mario@esempio.it", "parola-1", servizio.url());
    ASSERT_TRUE(a.ok && b.ok);
    const fs::path cartella(dati.path().toStdString());

    portfolio::Archivio archivio_a(cartella / "a.json");
    {
        SyncPortafoglio sync(archivio_a);
        sync.avvia(*a.sessione, servizio.url());
        ContaPush push(sync);
        archivio_a.aggiornamento_bloccato([](portfolio::Documento& d) {
            portfolio::regola_disponibile(d, "sisal", 75.0, "", "deposito");
        });
        ASSERT_TRUE(attendi_con_eventi([&] { return push.count() == 1; }));
        EXPECT_FALSE(sync.ultimo_errore());
    }
    const std::int64_t versione_a = json::parse(leggi_file(cartella / "a.json"))["_sync_versione"];
    EXPECT_GT(versione_a, 0);

    portfolio::Archivio archivio_b(cartella / "b.json");
    SyncPortafoglio sync_b(archivio_b);
    sync_b.avvia(*b.sessione, servizio.url());
    EXPECT_TRUE(sync_b.pull_e_applica());
    const json doc_b = json::parse(leggi_file(cartella / "b.json"));
    EXPECT_DOUBLE_EQ(doc_b["conti"]["sisal"]["disponibile"].get<double>(), 75.0);
    EXPECT_EQ(doc_b["_sync_versione"], versione_a);
    // Nothing newer now: the next pull is answered 304.
    EXPECT_FALSE(sync_b.pull_e_applica());
    EXPECT_FALSE(sync_b.ultimo_errore());

    // A logout revokes the token: the next exchange says so.
    logout(servizio.url(), b.sessione->token);
    EXPECT_FALSE(sync_b.pull_e_applica());
    EXPECT_TRUE(sync_b.sessione_revocata());
}

} // namespace
