// The automatic update from the sign-in window of an installed build: progress dialog,
// cancel, failure lines and the hand-over to the installation, offscreen.

#include "account/auto_update.h"
#include "account/pacchetti_test.h"
#include "account/server_finto.h"
#include "account/ui/dialog_aggiornamento.h"
#include "account/ui/finestra_login.h"
#include "base/versione.h"
#include "platform/cartelle.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace fs = std::filesystem;
using namespace quillmere::account;
using namespace quillmere::test;

namespace {

// Sends `corpo` in blocks with a pause after each, so that a cancel can come in between.
ServerFinto::Gestore lento(std::string corpo, std::chrono::milliseconds pausa) {
    // The handler returns before the body has been sent, so the content provider shares ownership
    // of the bytes.
    auto dati = std::make_shared<std::string>(std::move(corpo));
    return [dati, pausa](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(
            dati->size(), "application/zip",
            [dati, pausa](std::size_t offset, std::size_t lunghezza, httplib::DataSink& sink) {
                // The smallest of what is asked for, what is left and one block, so the last piece
                // stops at the end of the body. httplib calls again with a higher offset until the
                // whole size is sent.
                const std::size_t n = std::min({lunghezza, dati->size() - offset,
                                                static_cast<std::size_t>(DIMENSIONE_BLOCCO_BYTES)});
                sink.write(dati->data() + offset, n);
                std::this_thread::sleep_for(pausa);
                return true;
            });
    };
}

class AggiornamentoLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dati_.isValid() && installazione_.isValid());
        qputenv("LOCALAPPDATA", dati_.path().toUtf8());
        const fs::path app = installazione_.path().toStdString();
        scrivi_file(app / CARTELLA_RUNTIME / MARCATORE_INSTALLATA, "test\n");
        quillmere::platform::imposta_cartella_eseguibile(app);
        const auto percorsi = percorsi_correnti();
        ASSERT_TRUE(percorsi.has_value());
        pacchetto_ = percorsi->pacchetto;
        ASSERT_EQ(pacchetto_.parent_path(),
                  fs::path(dati_.path().toStdString()) / "Quillmere" / "updates");
        corpo_ = zip_in_memoria(
            {{NOME_LAUNCHER, "x", false, true}, marcatore_build(quillmere::VERSIONE_LAB + 1)});
    }
    void TearDown() override { quillmere::platform::imposta_cartella_eseguibile(std::nullopt); }

    EsitoAuth aggiornamento_richiesto(const ServerFinto& server) const {
        EsitoAuth esito;
        esito.errore = "aggiornamento_obbligatorio";
        esito.messaggio = "Build troppo vecchia.";
        esito.url_download = server.url() + "/Quillmere.zip?cb=1";
        // Digest of the same bytes that the tests serve, so verification succeeds unless a case
        // replaces it.
        esito.sha256 = sha256_di(corpo_);
        return esito;
    }

    // A window whose verified package is handed to `installa`, recording the end of the process.
    std::unique_ptr<FinestraLogin> finestra(std::function<void(const fs::path&)> installa) {
        auto f = std::make_unique<FinestraLogin>("http://127.0.0.1:9", "mario@esempio.it");
        // The second action stands where the program would end; it only sets a flag, so the test
        // process goes on and can check it.
        f->imposta_azioni_aggiornamento({std::move(installa), [this] {
                                             uscito_ = true;
                                         }});
        // Qt reports a child as visible only when its window is shown, and the tests check the
        // visibility of its lines.
        f->show();
        return f;
    }

    QTemporaryDir dati_, installazione_;
    fs::path pacchetto_;
    std::string corpo_;
    bool uscito_ = false;
};

} // namespace

TEST_F(AggiornamentoLoginTest, CancelDeletesThePartialFileAndAppendsTheReason) {
    ServerFinto server(lento(corpo_, std::chrono::milliseconds(60)));
    auto f = finestra([](const fs::path&) { FAIL() << "installato dopo l'annullamento"; });
    f->_applica_esito(aggiornamento_richiesto(server));
    ASSERT_NE(f->aggiornamento(), nullptr);
    DialogAggiornamento* dialog = f->aggiornamento()->dialog();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Aggiornamento in corso"));
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_GE(dialog->minimumWidth(), 380);

    // Progress with a known total: bytes of the total, in MB with one decimal.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->etichetta()->text().contains(QStringLiteral(" / ")), 5000);
    const QString totale = QString::number(corpo_.size() / 1048576.0, 'f', 1);
    EXPECT_TRUE(dialog->etichetta()->text().startsWith(
        QStringLiteral("Scaricamento dell'ultima versione: ")));
    EXPECT_TRUE(dialog->etichetta()->text().endsWith(QStringLiteral(" / ") + totale +
                                                     QStringLiteral(" MB")));
    EXPECT_EQ(dialog->barra()->maximum(), static_cast<int>(corpo_.size()));
    EXPECT_GT(dialog->barra()->value(), 0);
    ASSERT_TRUE(fs::exists(pacchetto_));

    dialog->pulsante_annulla()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!f->aggiornamento()->in_corso(), 5000);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(
        f->riga_errore()->text(),
        QStringLiteral(
            "Build troppo vecchia.\nDownload automatico non riuscito: Aggiornamento annullato."));
    EXPECT_TRUE(f->riga_suggerimento()->isVisible());
    EXPECT_FALSE(fs::exists(pacchetto_));
    EXPECT_FALSE(uscito_);
}

TEST_F(AggiornamentoLoginTest, AVerifiedPackageIsInstalledAndTheProgramEnds) {
    ServerFinto server(lento(corpo_, std::chrono::milliseconds(0)));
    fs::path installato;
    auto f = finestra([&](const fs::path& p) { installato = p; });
    f->_applica_esito(aggiornamento_richiesto(server));
    QTRY_VERIFY_WITH_TIMEOUT(uscito_, 10000);
    EXPECT_EQ(installato, pacchetto_);
    EXPECT_TRUE(leggi_file(pacchetto_) == corpo_);
    // The digest stays beside the package for a resume at the next start.
    EXPECT_EQ(leggi_file(percorso_digest(pacchetto_)), sha256_di(corpo_) + "\n");
    DialogAggiornamento* dialog = f->aggiornamento()->dialog();
    EXPECT_EQ(dialog->etichetta()->text(),
              QStringLiteral("Download completato, riavvio in corso..."));
    EXPECT_FALSE(dialog->pulsante_annulla()->isEnabled());
    EXPECT_EQ(dialog->barra()->maximum(), 0);
    EXPECT_EQ(f->riga_errore()->text(), QStringLiteral("Build troppo vecchia."));
}

TEST_F(AggiornamentoLoginTest, FailuresKeepTheWindowAndExplainThemselves) {
    struct Caso {
        const char* nome;
        std::string sha256;
        std::function<void(const fs::path&)> installa;
        QString riga;
    };
    // The first digest has the right length but the wrong value, so the download ends and
    // verification refuses it. The second case leaves the digest empty, which keeps the correct
    // one, so the package passes and the failure comes from the installer's exception.
    const std::vector<Caso> casi = {
        {"digest diverso", std::string(64, 'b'), [](const fs::path&) {},
         QStringLiteral("Download automatico non riuscito: Verifica del pacchetto non riuscita")},
        {"script non avviato", "",
         [](const fs::path&) {
             throw ErroreAggiornamento("Impossibile avviare il riavvio automatico: prova");
         },
         QStringLiteral("Impossibile avviare il riavvio automatico: prova")},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // The flag belongs to the fixture and is shared by the cases of the loop.
        uscito_ = false;
        ServerFinto server(lento(corpo_, std::chrono::milliseconds(0)));
        auto f = finestra(caso.installa);
        EsitoAuth esito = aggiornamento_richiesto(server);
        if (!caso.sha256.empty()) {
            esito.sha256 = caso.sha256;
        }
        f->_applica_esito(esito);
        // The end of the work and the closing of the dialog are separate events, so both are
        // awaited before the text is read.
        QTRY_VERIFY_WITH_TIMEOUT(
            !f->aggiornamento()->in_corso() && !f->aggiornamento()->dialog()->isVisible(), 10000);
        // Compares only the start, which lets the line carry further detail after the reason.
        EXPECT_TRUE(f->riga_errore()->text().startsWith(QStringLiteral("Build troppo vecchia.\n") +
                                                        caso.riga))
            << f->riga_errore()->text().toStdString();
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(f->riga_suggerimento()->isVisible());
        // Keeps events running for a while, so that an exit scheduled for later would still be
        // caught.
        QTest::qWait(1500);
        EXPECT_FALSE(uscito_);
    }
}

TEST_F(AggiornamentoLoginTest, ADevelopmentBuildOnlyShowsTheLink) {
    // Undoes the installed build set up by the fixture, before the window is created.
    quillmere::platform::imposta_cartella_eseguibile(std::nullopt);
    FinestraLogin f("http://127.0.0.1:9", "");
    f.show();
    EsitoAuth esito;
    esito.errore = "aggiornamento_obbligatorio";
    esito.messaggio = "Build troppo vecchia.";
    esito.url_download = "http://127.0.0.1:9/Quillmere.zip";
    f._applica_esito(esito);
    // With no installation there is no updater object at all, so nothing is downloaded and the
    // link is the only help offered.
    EXPECT_EQ(f.aggiornamento(), nullptr);
    EXPECT_TRUE(f.riga_suggerimento()->isVisible());
}
