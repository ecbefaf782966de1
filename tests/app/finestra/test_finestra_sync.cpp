// The main window's side of the sync and the account button, against a scripted service on
// 127.0.0.1.

#include "account/richiesta_servizio.h"
#include "account/server_finto.h"
#include "account/sessione_locale.h"
#include "account/ui/finestra_account.h"
#include "app/finestra/finestra_principale.h"
#include "app/finestra/sync_finestra.h"
#include "app/ui/header_bar.h"
#include "base/vornic_config.h"
#include "portfolio/archivio.h"
#include "portfolio/conti.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>

using namespace quillmere;
using app::FinestraPrincipale;
using test::ServerFinto;

namespace {

template <typename F> bool attendi(F fatto, int ms = 6000) {
    QElapsedTimer t;
    t.start();
    while (!fatto()) {
        if (t.elapsed() > ms) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// What the scripted service answers on the portfolio paths; every other path is a plain ok.
struct Servizio {
    std::atomic<int> stato_get{304};
    std::atomic<int> stato_post{200};
    // The answer of a GET with status 200.
    std::mutex mutex_get;
    std::string corpo_get;
    ServerFinto server{[this](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/api/v1/portafoglio") {
            res.status = req.method == "GET" ? stato_get.load() : stato_post.load();
            if (res.status == 200 && req.method == "GET") {
                const std::lock_guard blocco(mutex_get);
                res.set_content(corpo_get, "application/json");
                return;
            }
            if (res.status == 200 && req.method == "POST") {
                res.set_content(R"({"ok": true, "versione": 4})", "application/json");
            } else if (res.status == 401) {
                res.set_content(R"({"ok": false, "errore": "token_non_valido"})",
                                "application/json");
            } else if (res.status == 426) {
                res.set_content(R"({"ok": false, "errore": "aggiornamento_obbligatorio"})",
                                "application/json");
            }
            return;
        }
        res.set_content(R"({"ok": true})", "application/json");
    }};

    std::size_t richieste(const std::string& percorso) const {
        std::size_t n = 0;
        for (const auto& r : server.ricevute()) {
            n += r.percorso == percorso ? 1 : 0;
        }
        return n;
    }
};

class FinestraSync : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        qputenv("LOCALAPPDATA", dir_.path().toUtf8());
        account::imposta_timeout_richieste(std::chrono::seconds(3));
        base::Config config = base::carica();
        config["auth_api_url"] = servizio_.server.url();
        base::salva(config);
        sessione_.email = "mario.rossi@esempio.it";
        sessione_.token = "tok-finestra";
    }
    void TearDown() override {
        account::imposta_timeout_richieste(std::chrono::seconds(account::TIMEOUT_S));
    }

    std::unique_ptr<FinestraPrincipale> apri() {
        auto f = std::make_unique<FinestraPrincipale>(sessione_, nullptr);
        f->show();
        return f;
    }

    QTemporaryDir dir_;
    Servizio servizio_;
    account::SessioneAuth sessione_;
};

TEST_F(FinestraSync, RevokedSessionSeenByThePullLogsOutAtThatTick) {
    servizio_.stato_get = 401;
    auto finestra = apri();
    QSignalSpy messaggi(finestra->statusBar(), &QStatusBar::messageChanged);
    ASSERT_TRUE(attendi([&] { return finestra->_riapri_login(); }));
    EXPECT_FALSE(finestra->isVisible());
    EXPECT_EQ(servizio_.richieste("/api/v1/logout"), 1U);
    bool motivo = false;
    for (const auto& m : messaggi) {
        motivo |=
            m.front().toString() == "Sessione chiusa dal gestore: effettua di nuovo l'accesso.";
    }
    EXPECT_TRUE(motivo);
    EXPECT_EQ(finestra->motivo_ritorno(),
              "Sessione chiusa dal gestore: effettua di nuovo l'accesso.");
    EXPECT_FALSE(finestra->sync().sync().attivo());
}

TEST_F(FinestraSync, RefusedBuildSeenByAPushClosesAtTheNextTickWithoutLoggingOut) {
    servizio_.stato_post = 426;
    account::salva_sessione_locale(sessione_, true);
    auto finestra = apri();
    ASSERT_TRUE(attendi([&] { return servizio_.richieste("/api/v1/portafoglio") >= 1; }));
    finestra->archivio().aggiornamento_bloccato([](portfolio::Documento& d) {
        portfolio::regola_disponibile(d, "snai", 20.0, "", "deposito");
    });
    ASSERT_TRUE(attendi([&] { return finestra->sync().sync().aggiornamento_obbligatorio(); }));
    EXPECT_TRUE(finestra->isVisible()); // acted on by the next tick, not by the push
    finestra->sync()._tick_sync_portafoglio();
    EXPECT_TRUE(finestra->_riapri_login());
    EXPECT_FALSE(finestra->isVisible());
    EXPECT_EQ(servizio_.richieste("/api/v1/logout"), 0U);
    EXPECT_TRUE(std::filesystem::exists(account::percorso_sessione()));
    // The window kept the account's file; one opened without an account uses the default file.
    EXPECT_EQ(finestra->archivio().percorso().filename(),
              "vornic_portafoglio_lab_mario_rossi_esempio_it.json");
    EXPECT_EQ(FinestraPrincipale(std::nullopt, nullptr).archivio().percorso().filename(),
              portfolio::NOME_FILE_DEFAULT);
}

TEST_F(FinestraSync, NewerCopyReloadsTheBoardsBalances) {
    auto finestra = apri();
    ASSERT_TRUE(attendi([&] { return servizio_.richieste("/api/v1/portafoglio") >= 1; }));
    EXPECT_EQ(finestra->header()->lbl_conti->text(), " Disponibile: 0,00 € ");
    portfolio::Documento d = portfolio::documento_vuoto();
    portfolio::regola_disponibile(d, "snai", 12.5, "", "deposito");
    finestra->archivio().salva_silenziosa(d); // as a pull would write it
    finestra->_ricarica_pannelli_portafoglio();
    EXPECT_EQ(finestra->header()->lbl_conti->text(), " Disponibile: 12,50 € ");
}

TEST_F(FinestraSync, AnotherDevicesChangeMergedByAPushReachesTheBoardAndTheRegistersLine) {
    auto finestra = apri();
    ASSERT_TRUE(attendi([&] { return servizio_.richieste("/api/v1/portafoglio") >= 1; }));
    portfolio::Documento remoto = portfolio::documento_vuoto();
    portfolio::regola_disponibile(remoto, "sisal", 7.0, "", "deposito");
    {
        const std::lock_guard blocco(servizio_.mutex_get);
        servizio_.corpo_get =
            nlohmann::ordered_json({{"ok", true}, {"dati", remoto}, {"versione", 5}}).dump();
    }
    servizio_.stato_get = 200;
    // A deposit here: its push pulls the other device's deposit first and merges.
    finestra->archivio().aggiornamento_bloccato([](portfolio::Documento& d) {
        portfolio::regola_disponibile(d, "snai", 20.0, "", "deposito");
    });
    ASSERT_TRUE(attendi([&] {
        return finestra->header()->lbl_conti->text() == " Disponibile: 27,00 € ";
    })) << finestra->header()->lbl_conti->text().toStdString();
    auto* linea = finestra->findChild<QLabel*>(QStringLiteral("labConfigStatoSync"));
    ASSERT_TRUE(linea);
    EXPECT_TRUE(attendi([&] {
        return linea->text() == "Sincronizzato: unite le modifiche di un altro dispositivo";
    })) << linea->text().toStdString();
}

TEST_F(FinestraSync, DeletedAccountLogsOutAndForgetsTheSession) {
    account::salva_sessione_locale(sessione_, true);
    auto finestra = apri();
    int aperture = 0;
    finestra->domande().finestra_account = [&](const account::SessioneAuth& s) {
        ++aperture;
        EXPECT_EQ(s.token, "tok-finestra");
        return account::FinestraAccount::ACCOUNT_ELIMINATO;
    };
    finestra->header()->pulsante_account()->click();
    EXPECT_EQ(aperture, 1);
    EXPECT_TRUE(finestra->_riapri_login());
    EXPECT_EQ(servizio_.richieste("/api/v1/logout"), 1U);
    EXPECT_FALSE(std::filesystem::exists(account::percorso_sessione()));
}

TEST_F(FinestraSync, ClosingTheAccountWindowNormallyChangesNothing) {
    auto finestra = apri();
    finestra->domande().finestra_account = [](const account::SessioneAuth&) {
        return static_cast<int>(QDialog::Accepted);
    };
    finestra->header()->pulsante_account()->click();
    EXPECT_FALSE(finestra->_riapri_login());
    EXPECT_TRUE(finestra->isVisible());
}

} // namespace
