#include "app/rapporto_crash.h"
#include "app/ui/ciclo_principale.h"
#include "app/ui/errore_fatale.h"
#include "app/ui/finestra_anteprima.h"
#include "app/ui/header_bar.h"

#include <deque>
#include <gtest/gtest.h>
#include <stdexcept>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

using namespace quillmere;
using namespace quillmere::app;

namespace {

const QString MOTIVO_REVOCA =
    QStringLiteral("Sessione chiusa dal gestore: effettua di nuovo l'accesso.");

// A main window that closes itself at once, with or without asking to sign in again (and
// saying why).
struct FinestraProva final : QWidget {
    // The counter goes up here and down in the destructor, so it tells how many windows exist at a
    // given moment.
    FinestraProva(bool riapri, QString motivo, int* vive)
        : riapri_(riapri)
        , motivo_(std::move(motivo))
        , vive_(vive) {
        ++*vive_;
    }
    ~FinestraProva() override { --*vive_; }
    // Like the reason below, this is answered only once the window has closed; a loop that asked
    // earlier would see no request and an empty text.
    bool _riapri_login() const { return chiusa_ && riapri_; }
    QString motivo_ritorno() const { return chiusa_ ? motivo_ : QString(); }
    void showEvent(QShowEvent*) override {
        // The zero timer fires from the event loop, so the window closes after it has been shown
        // and not in the middle of showing.
        QTimer::singleShot(0, this, [this] {
            chiusa_ = true;
            close();
        });
    }
    bool riapri_;
    QString motivo_;
    bool chiusa_ = false;
    int* vive_;
};

class Avvio : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        qputenv("LOCALAPPDATA", dir_.path().toUtf8());
        // Error boxes become "title|text" entries, so no test waits for someone to close a dialog.
        imposta_mostra_errore([this](const QString& titolo, const QString& testo) {
            box_.push_back(titolo + "|" + testo);
        });
        d_.richiedi_accesso =
            [this](const std::string& url,
                   const QString& avviso) -> std::optional<account::SessioneAuth> {
            eventi_.push_back("accesso " + url +
                              (avviso.isEmpty() ? "" : " (" + avviso.toStdString() + ")"));
            if (sessioni_.empty()) {
                return std::nullopt;
            }
            auto s = sessioni_.front();
            sessioni_.pop_front();
            return s;
        };
        // A missing address is logged as "<nessuno>", which makes the reset after a logout
        // visible.
        d_.configura_redis_url = [this](std::optional<std::string> url) {
            eventi_.push_back("redis " + url.value_or("<nessuno>"));
        };
        d_.crea_finestra = [this](const account::SessioneAuth& s) {
            // Counted before the new window is built, so "vive 0" proves that the previous one is
            // already destroyed.
            eventi_.push_back("finestra " + s.email + " vive " + std::to_string(vive_));
            // The email chooses the behaviour: "logout@x" and "revocata@x" ask to sign in again,
            // the latter with a reason; other addresses just close.
            const bool revocata = s.email == "revocata@x";
            return adatta_finestra(std::make_unique<FinestraProva>(
                s.email == "logout@x" || revocata, revocata ? MOTIVO_REVOCA : QString(), &vive_));
        };
    }
    // The handler captures the fixture, so it is removed before the fixture goes away.
    void TearDown() override { imposta_mostra_errore({}); }

    QTemporaryDir dir_;
    DipendenzeAvvio d_;
    std::deque<account::SessioneAuth> sessioni_;
    std::vector<std::string> eventi_;
    std::vector<QString> box_;
    int vive_ = 0;
};

} // namespace

TEST_F(Avvio, AccessoAnnullatoEsceConZeroSenzaRedis) {
    ::testing::internal::CaptureStdout();
    // Cancelling is a normal way out, hence 0, and the event list below has no Redis or window
    // entry.
    EXPECT_EQ(ciclo_principale(d_, "http://127.0.0.1:8765"), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[gui_client] Accesso annullato: uscita senza collegare Redis.\n");
    EXPECT_EQ(eventi_, std::vector<std::string>{"accesso http://127.0.0.1:8765"});
}

TEST_F(Avvio, LogoutTornaAllAccessoConRedisAzzeratoEUnaFinestraNuova) {
    sessioni_ = {{"logout@x", "t1", "redis://u:p@h:1/0", std::nullopt},
                 {"chiude@x", "t2", "redis://u:p@h:2/0", std::nullopt}};
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(ciclo_principale(d_, "https://servizio"), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[gui_client] Logout: ritorno alla schermata di accesso.\n");
    // The address is cleared before the second sign-in is requested. The last window closes
    // without asking to sign in again, so no reset or sign-in follows it.
    const std::vector<std::string> attesi = {
        "accesso https://servizio", "redis redis://u:p@h:1/0",  "finestra logout@x vive 0",
        "redis <nessuno>",          "accesso https://servizio", "redis redis://u:p@h:2/0",
        "finestra chiude@x vive 0",
    };
    EXPECT_EQ(eventi_, attesi);
    EXPECT_EQ(vive_, 0);
}

TEST_F(Avvio, IlMotivoDiUnLogoutForzatoArrivaAllaSchermataDiAccessoSuccessiva) {
    // Both sessions ask to sign in again, so there is a third request; the queue is empty by then
    // and the loop ends.
    sessioni_ = {{"revocata@x", "t1", "redis://u:p@h:1/0", std::nullopt},
                 {"logout@x", "t2", "redis://u:p@h:2/0", std::nullopt}};
    EXPECT_EQ(ciclo_principale(d_, "s"), 0);
    std::vector<std::string> accessi;
    for (const auto& e : eventi_) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (e.rfind("accesso ", 0) == 0) {
            accessi.push_back(e);
        }
    }
    // The reason goes to the next sign-in only; an ordinary logout has none.
    const std::vector<std::string> attesi{
        "accesso s", "accesso s (" + MOTIVO_REVOCA.toStdString() + ")", "accesso s"};
    EXPECT_EQ(accessi, attesi);
}

TEST_F(Avvio, UnErroreNelCicloDaUnoERapportoUscitaRichiestaPassa) {
    // Replaces the fixture's sign-in, so the error is thrown from inside the loop.
    d_.richiedi_accesso = [](const std::string&,
                             const QString&) -> std::optional<account::SessioneAuth> {
        throw std::runtime_error("servizio guasto");
    };
    EXPECT_EQ(esegui_protetto([this] { return ciclo_principale(d_, "u"); }), 1);
    ASSERT_EQ(box_.size(), 1u);
    // The box names the report file and ends with the text of the exception.
    EXPECT_EQ(box_[0],
              "Quillmere - Errore|Si e' verificato un errore imprevisto ed e' stato salvato in:\n" +
                  QString::fromStdString(percorso_rapporto_crash().string()) +
                  "\n\nservizio guasto");
    EXPECT_TRUE(std::filesystem::exists(percorso_rapporto_crash()));

    // A requested exit passes its own code through, without a box.
    EXPECT_EQ(esegui_protetto([]() -> int { throw UscitaRichiesta{3}; }), 3);
    // A thrown int has no message to read, yet it is still reported and gives 1; with the first
    // error it makes two boxes.
    EXPECT_EQ(esegui_protetto([]() -> int { throw 42; }), 1);
    EXPECT_EQ(box_.size(), 2u);
}

TEST_F(Avvio, UnRapportoCheNonSiScriveNonVieneDatoPerSalvato) {
    // A folder where the report should be: it cannot be written, whoever runs the test.
    const auto percorso = percorso_rapporto_crash();
    std::filesystem::create_directories(percorso);
    d_.richiedi_accesso = [](const std::string&,
                             const QString&) -> std::optional<account::SessioneAuth> {
        throw std::runtime_error("servizio guasto");
    };
    EXPECT_EQ(esegui_protetto([this] { return ciclo_principale(d_, "u"); }), 1);
    ASSERT_EQ(box_.size(), 1u);
    EXPECT_EQ(box_[0], "Quillmere - Errore|Si e' verificato un errore imprevisto. Non e' stato "
                       "possibile salvarlo in:\n" +
                           QString::fromStdString(percorso.string()) +
                           "\n(al posto del file c'e' una cartella).\n\nservizio guasto");
    EXPECT_FALSE(box_[0].contains("salvato in")) << "no claim of a file that is not there";
}

TEST(FinestraAnteprima, MostraIlBudgetDellaConfigurazione) {
    // Several amounts, so a fixed value in the header could not satisfy them all.
    for (const double budget : {100.0, 250.0, 1.0}) {
        FinestraAnteprima finestra(QStringLiteral("notte"), budget);
        EXPECT_EQ(finestra.header()->spin_puntata->value(), budget);
    }
}
