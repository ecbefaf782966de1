// The sign-in window and the access flow, offscreen, against small servers of the test's own.

#include "account/lab_auth.h"
#include "account/server_finto.h"
#include "account/ui/finestra_login.h"
#include "account/ui/flusso_accesso.h"
#include "app/ui/stile_app.h"
#include "platform/browser.h"
#include "platform/deposito_chiave.h"
#include "support/porta_libera.h"

#include <filesystem>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace fs = std::filesystem;
using namespace quillmere::account;
using quillmere::test::ServerFinto;

namespace {

ServerFinto::Gestore risposta(int stato, std::string corpo) {
    return [stato, corpo](const httplib::Request&, httplib::Response& res) {
        res.status = stato;
        res.set_content(corpo, "application/json");
    };
}

const char* SESSIONE_OK = R"({"ok":true,"token":"tok-nuovo","email":"mario@esempio.it",)"
                          R"("redis_url":"redis://u:p@127.0.0.1:1","scade_il":1800000000})";

FinestraLogin* finestra_aperta() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* f = qobject_cast<FinestraLogin*>(w); f && f->isVisible()) {
            return f;
        }
    }
    return nullptr;
}

class FinestraLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dati_.isValid());
        qputenv("LOCALAPPDATA", dati_.path().toUtf8());
        quillmere::platform::imposta_deposito_chiave(quillmere::platform::DepositoChiave::file);
        quillmere::platform::imposta_apritore_url([this](const std::string& url) {
            aperti_.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        quillmere::platform::imposta_apritore_url({});
        imposta_timeout_richieste(std::chrono::seconds(TIMEOUT_S));
    }
    void ricorda_sessione() {
        salva_sessione_locale(SessioneAuth{"mario@esempio.it", "tok-vecchio", "redis://h", 1.0},
                              true);
    }

    // Runs the access flow; `durante` sees the window it shows, then closes it.
    std::optional<SessioneAuth> accesso(const std::string& url,
                                        std::function<void(FinestraLogin*)> durante,
                                        const QString& avviso = {}) {
        bool vista = false;
        // A timer of this call only: it dies with it when no window ever runs a loop.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(0);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            FinestraLogin* f = finestra_aperta();
            vista = f != nullptr;
            if (f) {
                durante(f);
                if (f->isVisible()) {
                    f->close();
                }
            }
        });
        auto sessione = richiedi_accesso(url, nullptr, avviso);
        finestra_vista_ = vista;
        return sessione;
    }

    QTemporaryDir dati_;
    std::vector<std::string> aperti_;
    bool finestra_vista_ = false;
};

TEST_F(FinestraLoginTest, TabGoesFromTheEmailToThePasswordToAccedi) {
    FinestraLogin f("http://127.0.0.1:9", "");
    f.show();
    f.activateWindow();
    ASSERT_EQ(f.focusWidget(), f.campo_identificativo());
    const std::vector<std::pair<QWidget*, const char*>> ordine = {
        {f.campo_password(), "password"},
        {f.pulsante_accedi(), "Accedi"},
        {f.casella_ricorda(), "Mantieni l'accesso"},
        {f.pulsante_esci(), "Esci dal programma"},
        {f.link_password_dimenticata(), "Password dimenticata?"},
        {f.campo_identificativo(), "e-mail"},
    };
    for (const auto& [atteso, nome] : ordine) {
        QTest::keyClick(f.focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(f.focusWidget(), atteso) << nome;
    }
}

TEST_F(FinestraLoginTest, EmptyFieldsShowTheMessageAndSendNothing) {
    ServerFinto server(risposta(200, SESSIONE_OK));
    FinestraLogin f(server.url(), "");
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Quillmere — Accesso"));
    EXPECT_EQ(f.focusWidget(), f.campo_identificativo());
    EXPECT_FALSE(f.riga_errore()->isVisible());
    f.campo_identificativo()->setText(QStringLiteral("mario"));
    QTest::mouseClick(f.pulsante_accedi(), Qt::LeftButton);
    EXPECT_TRUE(f.riga_errore()->isVisible());
    EXPECT_EQ(f.riga_errore()->text(), QStringLiteral("Inserisci email/nickname e password."));
    EXPECT_TRUE(server.ricevute().empty());
    EXPECT_TRUE(f.isVisible());
}

TEST_F(FinestraLoginTest, ReturnMovesToThePasswordThenSignsIn) {
    ServerFinto server(risposta(200, SESSIONE_OK));
    FinestraLogin f(server.url(), "");
    f.show();
    f.campo_identificativo()->setText(QStringLiteral("  mario "));
    QTest::keyClick(f.campo_identificativo(), Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.campo_password());
    EXPECT_TRUE(server.ricevute().empty());

    f.campo_password()->setText(QStringLiteral(" pw "));
    QTest::keyClick(f.campo_password(), Qt::Key_Return);
    ASSERT_TRUE(f.sessione());
    EXPECT_EQ(f.sessione()->email, "mario@esempio.it");
    EXPECT_FALSE(f.isVisible());
    ASSERT_EQ(server.ricevute().size(), 1u);
    EXPECT_EQ(server.ricevute()[0].corpo, R"({"email":"mario","password":" pw "})");
    const auto locale = carica_sessione_locale();
    ASSERT_TRUE(locale);
    EXPECT_EQ((*locale)["token"], "tok-nuovo");
}

TEST_F(FinestraLoginTest, RememberUncheckedLeavesNoSessionFile) {
    ricorda_sessione();
    ServerFinto server(risposta(200, SESSIONE_OK));
    FinestraLogin f(server.url(), "mario@esempio.it");
    f.show();
    EXPECT_EQ(f.focusWidget(), f.campo_password());
    f.casella_ricorda()->setChecked(false);
    f.campo_password()->setText(QStringLiteral("pw"));
    QTest::mouseClick(f.pulsante_accedi(), Qt::LeftButton);
    EXPECT_TRUE(f.sessione());
    EXPECT_FALSE(fs::exists(percorso_sessione()));
}

TEST_F(FinestraLoginTest, FailedSignInShowsTheMessageAndKeepsTheFields) {
    imposta_timeout_richieste(std::chrono::milliseconds(300));
    const quillmere::test::ServerMuto muto;
    FinestraLogin f(muto.url(), "mario");
    f.show();
    f.campo_password()->setText(QStringLiteral("pw"));
    // The window is disabled while the request runs, and events still flow.
    bool disabilitata = false;
    QTimer::singleShot(50, [&] { disabilitata = !f.isEnabled(); });
    QTest::mouseClick(f.pulsante_accedi(), Qt::LeftButton);
    EXPECT_TRUE(disabilitata);
    EXPECT_TRUE(f.isEnabled());
    EXPECT_EQ(f.riga_errore()->text(),
              QStringLiteral("Il server di accesso non risponde. Riprova tra poco."));
    EXPECT_EQ(f.campo_identificativo()->text(), QStringLiteral("mario"));
    EXPECT_EQ(f.campo_password()->text(), QStringLiteral("pw"));
    EXPECT_TRUE(f.pulsante_accedi()->isEnabled());
    EXPECT_FALSE(f.sessione());
}

TEST_F(FinestraLoginTest, RestoredSessionNeverShowsTheWindow) {
    ricorda_sessione();
    ServerFinto server(risposta(200, SESSIONE_OK));
    const auto sessione = accesso(server.url(), [](FinestraLogin*) {});
    ASSERT_TRUE(sessione);
    EXPECT_EQ(sessione->token, "tok-nuovo");
    EXPECT_FALSE(finestra_vista_);
}

TEST_F(FinestraLoginTest, RefusedRestoreOpensTheNormalWindowPrefilledWithoutError) {
    ricorda_sessione();
    ServerFinto server(risposta(401, R"({"ok":false,"errore":"sessione_non_valida"})"));
    const auto sessione = accesso(server.url(), [](FinestraLogin* f) {
        EXPECT_EQ(f->campo_identificativo()->text(), QStringLiteral("mario@esempio.it"));
        EXPECT_FALSE(f->riga_errore()->isVisible());
        EXPECT_TRUE(f->pulsante_accedi()->isEnabled());
    });
    EXPECT_TRUE(finestra_vista_);
    EXPECT_FALSE(sessione);
    EXPECT_FALSE(fs::exists(percorso_sessione()));
}

TEST_F(FinestraLoginTest, WhyThePreviousSessionEndedIsShownWhenTheWindowOpens) {
    const QString motivo =
        QStringLiteral("Sessione chiusa dal gestore: effettua di nuovo l'accesso.");
    ServerFinto server(risposta(401, R"({"ok":false,"errore":"sessione_non_valida"})"));
    for (const bool ricordata : {false, true}) {
        SCOPED_TRACE(ricordata);
        if (ricordata) {
            ricorda_sessione();
        }
        const auto sessione = accesso(
            server.url(),
            [&](FinestraLogin* f) {
                EXPECT_TRUE(f->riga_errore()->isVisible());
                EXPECT_EQ(f->riga_errore()->text(), motivo);
                EXPECT_TRUE(f->pulsante_accedi()->isEnabled());
                EXPECT_EQ(f->campo_identificativo()->text(),
                          ricordata ? QStringLiteral("mario@esempio.it") : QString());
            },
            motivo);
        EXPECT_TRUE(finestra_vista_);
        EXPECT_FALSE(sessione);
    }
}

TEST_F(FinestraLoginTest, MandatoryUpdateAtRestoreShowsTheUpdateStateWithItsLink) {
    struct Caso {
        std::string corpo;
        QString link;
        std::function<std::string(const FinestraLogin*)> aperto;
    };
    const std::vector<Caso> casi{
        {R"({"ok":false,"errore":"aggiornamento_obbligatorio","messaggio":"Build troppo vecchia.",)"
         R"("url_download":"https://esempio.it/Quillmere.zip"})",
         QStringLiteral("Scarica l'aggiornamento"),
         [](const FinestraLogin*) {
             return std::string("https://esempio.it/Quillmere.zip");
         }},
        {R"({"ok":false,"errore":"aggiornamento_obbligatorio","messaggio":"Build troppo vecchia."})",
         QStringLiteral("Vai alla pagina di download"),
         [](const FinestraLogin* f) {
             return f->url_pagina_download();
         }},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.link.toStdString());
        aperti_.clear();
        ricorda_sessione();
        ServerFinto server(risposta(426, caso.corpo));
        std::string atteso;
        accesso(server.url(), [&](FinestraLogin* f) {
            EXPECT_EQ(f->campo_identificativo()->text(), QStringLiteral("mario@esempio.it"));
            EXPECT_EQ(f->riga_errore()->text(), QStringLiteral("Build troppo vecchia."));
            EXPECT_TRUE(f->riga_suggerimento()->isVisible());
            EXPECT_TRUE(f->riga_suggerimento()->text().contains(caso.link));
            EXPECT_TRUE(f->riga_suggerimento()->text().contains(
                QStringLiteral("color:#3B82F6; font-weight:700; text-decoration:none;")));
            for (QWidget* w :
                 std::initializer_list<QWidget*>{f->campo_identificativo(), f->campo_password(),
                                                 f->casella_ricorda(), f->pulsante_accedi()}) {
                EXPECT_FALSE(w->isEnabled());
            }
            EXPECT_TRUE(f->pulsante_esci()->isEnabled());
            atteso = caso.aperto(f);
            emit f->riga_suggerimento()->linkActivated(QStringLiteral("#"));
        });
        EXPECT_TRUE(finestra_vista_);
        EXPECT_EQ(aperti_, std::vector<std::string>{atteso});
        // The session stays remembered for the new build.
        EXPECT_TRUE(fs::exists(percorso_sessione()));
    }
}

TEST_F(FinestraLoginTest, ForgottenPasswordOpensTheDerivedPage) {
    FinestraLogin f("http://127.0.0.1:8765/api", "");
    QTest::mouseClick(f.link_password_dimenticata(), Qt::LeftButton);
    EXPECT_EQ(aperti_, std::vector<std::string>{"http://127.0.0.1:8765/password/reset"});
}

TEST_F(FinestraLoginTest, FormFollowsTheThemeWhileTheBrandPanelStaysDark) {
    FinestraLogin f("", "");
    f.show();
    auto colori = [&f](const QString& tema) {
        f.setStyleSheet(quillmere::app::stile_app(tema));
        const QImage immagine = f.grab().toImage();
        return std::make_pair(immagine.pixelColor(5, 5), immagine.pixelColor(990, 5));
    };
    const auto [marchio_giorno, modulo_giorno] = colori(QStringLiteral("giorno"));
    const auto [marchio_notte, modulo_notte] = colori(QStringLiteral("notte"));
    EXPECT_EQ(marchio_giorno, marchio_notte);
    // The top left corner of the gradient.
    EXPECT_LE(std::abs(marchio_giorno.blue() - 0x33) + std::abs(marchio_giorno.green() - 0x1F) +
                  std::abs(marchio_giorno.red() - 0x0B),
              3);
    EXPECT_NE(modulo_giorno, modulo_notte);
}

TEST(UrlDerivati, KeepSchemeHostAndPortAndDropTheRest) {
    struct Caso {
        std::string base, reset, download;
    };
    const std::vector<Caso> casi{
        {"http://127.0.0.1:8765", "http://127.0.0.1:8765/password/reset",
         "http://127.0.0.1:8765/#scarica"},
        {"https://esempio.it/api/v1?x=1#f", "https://esempio.it/password/reset",
         "https://esempio.it/#scarica"},
        {"https://utente:segreto@esempio.it:8443/", "https://esempio.it:8443/password/reset",
         "https://esempio.it:8443/#scarica"},
        {"esempio.it", "esempio.it", "esempio.it"},
        {"127.0.0.1:8765", "127.0.0.1:8765", "127.0.0.1:8765"},
        {"http:///percorso", "http:///percorso", "http:///percorso"},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(indirizzo_reset_password(c.base), c.reset) << c.base;
        EXPECT_EQ(indirizzo_pagina_download(c.base), c.download) << c.base;
    }
}

} // namespace
