// The sync against a service that hands out copies no file would be allowed to hold, answers
// too large to read, and a data folder that cannot take what was pulled: nothing of a bad copy
// is applied, the file is kept aside before a copy replaces it, and the line says what
// happened.
#include "account/vornic_portafoglio_sync.h"
#include "portfolio/archivio.h"
#include "portfolio/conti.h"
#include "server_finto.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QTemporaryDir>

namespace fs = std::filesystem;
using namespace quillmere::account;
using quillmere::test::ServerFinto;
using json = nlohmann::ordered_json;
namespace portfolio = quillmere::portfolio;

namespace {

const std::string PROPRIETARIO = "mario.rossi@esempio.it";

SessioneAuth sessione() {
    SessioneAuth s;
    s.email = PROPRIETARIO;
    s.token = "tok-sync";
    return s;
}

std::string leggi(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Files beside the portfolio whose name holds `parte`.
std::vector<fs::path> accanto(const fs::path& file, const std::string& parte) {
    std::vector<fs::path> r;
    for (const auto& e : fs::directory_iterator(file.parent_path())) {
        if (e.path().filename().string().find(parte) != std::string::npos) {
            r.push_back(e.path());
        }
    }
    return r;
}

// The service's copy of another device of the same account: one account, one settled
// session, the deposit behind it.
json copia_del_servizio() {
    return json::parse(R"({
      "version": 1,
      "conti": {"snai": {"disponibile": 80.0, "note": "", "aggiornato_il": "2026-07-22T20:00:00+02:00"}},
      "sessioni": [{"id": "aaaaaaaaaaaa", "surebet_id": "sb", "match": "Ilves - KuPS", "stato": "liquidata",
                    "pnl_realizzato": -20.0,
                    "gambe": [{"id": "bbbbbbbbbbbb", "esito": "1", "bookmaker": "snai", "stake": 20.0,
                               "quota_giocata": 2.0, "stato": "piazzata", "vinta": false}]}],
      "movimenti": [{"id": "cccccccccccc", "tipo": "deposito", "bookmaker": "snai", "importo": 100.0},
                    {"id": "dddddddddddd", "tipo": "puntata", "bookmaker": "snai", "importo": -20.0}],
      "_sync_versione": 9,
      "proprietario": "mario.rossi@esempio.it"
    })");
}

class SyncOstile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dati_.isValid());
        qputenv("LOCALAPPDATA", dati_.path().toUtf8());
        usa_cartella(fs::path(dati_.path().toStdString()));
        imposta_timeout_richieste(std::chrono::seconds(3));
    }
    void TearDown() override { imposta_timeout_richieste(std::chrono::seconds(TIMEOUT_S)); }

    // The account's file in `cartella`, holding 50 euro on bet365 at version 3.
    void usa_cartella(const fs::path& cartella) {
        file_ = cartella / "vornic_portafoglio_lab_mario.json";
        archivio_ = std::make_unique<portfolio::Archivio>(file_, PROPRIETARIO);
        archivio_->aggiornamento_bloccato(
            [](portfolio::Documento& d) {
                portfolio::regola_disponibile(d, "bet365", 50, "", "deposito");
                d["_sync_versione"] = 3;
            },
            portfolio::ModoSalvataggio::silenzioso);
    }

    // One pull of `dati` at version 9.
    bool pull(const json& dati, SyncPortafoglio& sync) {
        corpo_ = json{{"ok", true}, {"dati", dati}, {"versione", 9}}.dump();
        return sync.pull_e_applica();
    }

    ServerFinto::Gestore gestore() {
        return [this](const httplib::Request&, httplib::Response& res) {
            res.status = 200;
            res.set_content(corpo_, "application/json");
        };
    }

    QTemporaryDir dati_;
    fs::path file_;
    std::unique_ptr<portfolio::Archivio> archivio_;
    std::string corpo_;
};

TEST_F(SyncOstile, UnaCopiaCheNessunFilePotrebbeTenereNonVieneApplicataEVieneMessaDaParte) {
    struct Caso {
        const char* nome;
        const char* puntatore;
        json valore;
        const char* motivo;
    };
    const std::vector<Caso> casi = {
        {"saldo 1e308", "/conti/snai/disponibile", 1e308, "conto snai: disponibile fuori"},
        {"saldo -1e308", "/conti/snai/disponibile", -1e308, "conto snai: disponibile fuori"},
        {"importo in testo", "/movimenti/0/importo", "100.0", "importo non e' un numero"},
        {"stake 1e308", "/sessioni/0/gambe/0/stake", 1e308, "stake non valido"},
        {"stake -500", "/sessioni/0/gambe/0/stake", -500.0, "stake non valido"},
        {"un altro account", "/proprietario", "luigi@esempio.it", "un altro account"},
        {"vuota", "", json{{"version", 1}, {"_sync_versione", 9}}, "e' vuota"},
    };
    ServerFinto server(gestore());
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        SyncPortafoglio sync(*archivio_);
        sync.avvia(sessione(), server.url());
        const std::string prima = leggi(file_);
        for (const auto& f : accanto(file_, "ricevuto-non-valido")) {
            fs::remove(f);
        }
        json dati = copia_del_servizio();
        if (std::string(c.puntatore).empty()) {
            dati = c.valore;
        } else {
            dati[json::json_pointer(c.puntatore)] = c.valore;
        }
        EXPECT_FALSE(pull(dati, sync));
        EXPECT_EQ(leggi(file_), prima) << "never applied";
        const auto messe_da_parte = accanto(file_, "ricevuto-non-valido");
        ASSERT_EQ(messe_da_parte.size(), 1u);
        EXPECT_EQ(json::parse(leggi(messe_da_parte[0])), dati) << "kept as it came";
        const QString riga = sync.testo_stato();
        EXPECT_TRUE(riga.startsWith(QStringLiteral("⚠ Sync: copia del servizio rifiutata (")))
            << riga.toStdString();
        EXPECT_TRUE(riga.contains(QString::fromUtf8(c.motivo))) << riga.toStdString();
        EXPECT_EQ(sync.ultimo_errore(), "copia_rifiutata");
    }
}

TEST_F(SyncOstile, UnaCopiaBuonaSostituisceIlFileDopoAverloMessoDaParte) {
    ServerFinto server(gestore());
    SyncPortafoglio sync(*archivio_);
    sync.avvia(sessione(), server.url());
    const std::string prima = leggi(file_);
    ASSERT_TRUE(pull(copia_del_servizio(), sync));
    EXPECT_EQ(archivio_->carica()["conti"]["snai"]["disponibile"], 80.0);
    const auto copie = accanto(file_, "prima-del-sync");
    ASSERT_EQ(copie.size(), 1u);
    EXPECT_EQ(leggi(copie[0]), prima) << "the file as it was before the copy replaced it";
    EXPECT_TRUE(sync.testo_stato().startsWith(QStringLiteral("☁ Sincronizzato alle ")));

    // A new device, whose folder does not exist yet, has nothing to keep and takes the copy.
    const fs::path nuovo = fs::path(dati_.path().toStdString()) / "nuovo" / "portafoglio.json";
    portfolio::Archivio archivio_nuovo(nuovo, PROPRIETARIO);
    SyncPortafoglio sync_nuovo(archivio_nuovo);
    sync_nuovo.avvia(sessione(), server.url());
    EXPECT_TRUE(sync_nuovo.pull_e_applica()) << sync_nuovo.testo_stato().toStdString();
    EXPECT_EQ(archivio_nuovo.carica()["conti"]["snai"]["disponibile"], 80.0);
    EXPECT_TRUE(accanto(nuovo, "prima-del-sync").empty());
}

// A data folder that cannot take the copy: on a tiny tmpfs when the test may mount one (as
// root), and under a file size limit for anyone.
TEST_F(SyncOstile, UnPullSuUnaCartellaPienaDiceCheIlDiscoNonBasta) {
    json grande = copia_del_servizio();
    grande["conti"]["snai"]["note"] = std::string(256 * 1024, 'n');
    ServerFinto server(gestore());
    struct Caso {
        const char* nome;
        const char* motivo;
    };
    for (const Caso c : {Caso{"tmpfs pieno", "spazio su disco esaurito"},
                         Caso{"limite di dimensione", "il file supera la dimensione consentita"}}) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir cartella;
        ASSERT_TRUE(cartella.isValid());
        const fs::path punto = fs::path(cartella.path().toStdString());
        const bool tmpfs = std::string(c.nome) == "tmpfs pieno";
        if (tmpfs && (::geteuid() != 0 ||
                      ::mount("tmpfs", punto.c_str(), "tmpfs", 0, "size=128k,mode=0700") != 0)) {
            GTEST_LOG_(INFO) << "tmpfs not available here: only the size limit is tried";
            continue;
        }
        usa_cartella(punto);
        SyncPortafoglio sync(*archivio_);
        sync.avvia(sessione(), server.url());
        const std::string prima = leggi(file_);
        struct rlimit limite {};
        ::getrlimit(RLIMIT_FSIZE, &limite);
        const auto segnale = std::signal(SIGXFSZ, SIG_IGN);
        if (!tmpfs) {
            struct rlimit piccolo = limite;
            piccolo.rlim_cur = 64 * 1024;
            ::setrlimit(RLIMIT_FSIZE, &piccolo);
        }
        const bool applicato = pull(grande, sync);
        ::setrlimit(RLIMIT_FSIZE, &limite);
        std::signal(SIGXFSZ, segnale);
        const QString riga = sync.testo_stato();
        const std::string dopo = leggi(file_);
        archivio_.reset();
        if (tmpfs) {
            ::umount2(punto.c_str(), MNT_DETACH);
        }
        EXPECT_FALSE(applicato);
        EXPECT_EQ(dopo, prima);
        EXPECT_EQ(riga, QStringLiteral("⚠ Sync: impossibile salvare il portafoglio su questo "
                                       "computer (%1), riprovo automaticamente.")
                            .arg(QString::fromUtf8(c.motivo)));
        EXPECT_FALSE(riga.contains(QStringLiteral("connessione al server")));
    }
}

TEST_F(SyncOstile, UnaCopiaOltreIlLimiteEUnRifiutoDelServizioDiconoCheETroppoGrande) {
    const QString atteso = QStringLiteral(
        "⚠ Sync: portafoglio troppo grande per il servizio (oltre 64 MiB), non sincronizzato.");
    {
        ServerFinto server(gestore());
        SyncPortafoglio sync(*archivio_);
        sync.avvia(sessione(), server.url());
        json enorme = copia_del_servizio();
        enorme["conti"]["snai"]["note"] = std::string(65u << 20, 'n');
        EXPECT_FALSE(pull(enorme, sync));
        EXPECT_EQ(sync.testo_stato(), atteso);
    }
    ServerFinto server([](const httplib::Request& req, httplib::Response& res) {
        if (req.method == "GET") {
            res.status = 304;
            return;
        }
        res.status = 413;
        res.set_content(
            R"({"ok":false,"errore":"portafoglio_troppo_grande",)"
            R"("messaggio":"Portafoglio troppo grande: il servizio accetta al massimo 64 MiB."})",
            "application/json");
    });
    SyncPortafoglio sync(*archivio_);
    sync.avvia(sessione(), server.url());
    archivio_->aggiornamento_bloccato([](portfolio::Documento& d) {
        portfolio::regola_disponibile(d, "snai", 5, "", "deposito");
    });
    sync._push_ora();
    EXPECT_EQ(sync.testo_stato(), atteso);
}

} // namespace
