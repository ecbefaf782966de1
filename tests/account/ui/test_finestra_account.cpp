// The account window, offscreen: loading, its failure and retry, and the deletion.

#include "account/richiesta_servizio.h"
#include "account/server_finto.h"
#include "account/ui/finestra_account.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

using namespace quillmere::account;
using json = nlohmann::ordered_json;

namespace {

struct Prova {
    std::pair<bool, json> info{true, json::object()};
    std::pair<bool, std::string> eliminazione{true, ""};
    bool risposta_conferma = true;
    int info_chieste = 0;
    int eliminazioni = 0;
    QString informato;

    std::unique_ptr<FinestraAccount> apri() {
        auto f = std::make_unique<FinestraAccount>(
            FinestraAccount::Servizio{[this] {
                                          ++info_chieste;
                                          return info;
                                      },
                                      [this] {
                                          ++eliminazioni;
                                          return eliminazione;
                                      }},
            FinestraAccount::Domande{[this](QWidget*) { return risposta_conferma; },
                                     [this](QWidget*, const QString& m) {
                                         informato = m;
                                     }});
        f->_carica_info();
        return f;
    }
};

TEST(FinestraAccount, ShowsWhatTheServiceKnows) {
    struct Caso {
        json dati;
        QString email, nickname;
    };
    const Caso casi[] = {
        {json::parse(R"({"ok": true, "email": "a@b.it", "nickname": "  mario "})"), "a@b.it",
         "mario"},
        {json::parse(R"({"ok": true, "email": "a@b.it", "nickname": ""})"), "a@b.it",
         "Non impostato"},
        {json::parse(R"({"ok": true, "email": "", "nickname": null})"), "—", "Non impostato"},
    };
    for (const Caso& c : casi) {
        Prova p;
        p.info = {true, c.dati};
        auto f = p.apri();
        EXPECT_EQ(f->valore("Email"), c.email);
        EXPECT_EQ(f->valore("Nickname"), c.nickname);
        EXPECT_TRUE(f->errore()->isHidden());
        EXPECT_TRUE(f->pulsante_riprova()->isHidden());
        EXPECT_TRUE(f->isEnabled());
    }
}

TEST(FinestraAccount, UnreachableServiceOffersARetryThatLoadsAgain) {
    imposta_timeout_richieste(std::chrono::milliseconds(300));
    const quillmere::test::ServerMuto muto;
    SessioneAuth s;
    s.token = "t";
    FinestraAccount f(s, muto.url());
    f._carica_info();
    imposta_timeout_richieste(std::chrono::seconds(TIMEOUT_S));
    EXPECT_EQ(f.suggerimento()->text(), "Non è stato possibile recuperare i dati dell'account.");
    EXPECT_FALSE(f.errore()->isHidden());
    EXPECT_FALSE(f.errore()->text().isEmpty());
    EXPECT_FALSE(f.pulsante_riprova()->isHidden());
    EXPECT_TRUE(f.valore("Email").isEmpty());

    Prova p;
    p.info = {false, json::object()};
    auto g = p.apri();
    EXPECT_EQ(g->errore()->text(), "Riprova più tardi.");
    p.info = {true, json::parse(R"({"email": "x@y.it"})")};
    g->pulsante_riprova()->click();
    EXPECT_EQ(p.info_chieste, 2);
    EXPECT_EQ(g->valore("Email"), "x@y.it");
    EXPECT_TRUE(g->pulsante_riprova()->isHidden());
}

TEST(FinestraAccount, DeletionAsksFirstAndClosesWithItsResult) {
    Prova no;
    no.risposta_conferma = false;
    auto f = no.apri();
    f->pulsante_elimina()->click();
    EXPECT_EQ(no.eliminazioni, 0);
    EXPECT_EQ(f->result(), 0);

    Prova si;
    auto g = si.apri();
    g->pulsante_elimina()->click();
    EXPECT_EQ(si.eliminazioni, 1);
    EXPECT_EQ(si.informato, "Account eliminato definitivamente.");
    EXPECT_EQ(g->result(), FinestraAccount::ACCOUNT_ELIMINATO);

    Prova rifiutata;
    rifiutata.eliminazione = {false, "Servizio non disponibile."};
    auto h = rifiutata.apri();
    h->pulsante_elimina()->click();
    EXPECT_EQ(h->errore()->text(), "Servizio non disponibile.");
    EXPECT_FALSE(h->errore()->isHidden());
    EXPECT_TRUE(rifiutata.informato.isEmpty());
    EXPECT_EQ(h->pulsante_elimina()->text(), "Elimina account");
    EXPECT_TRUE(h->pulsante_elimina()->isEnabled());
}

} // namespace

TEST(FinestraAccount, LaFinestraCresceFinoAlTestoDellErrore) {
    Prova p;
    p.info = {false, json{{"messaggio", "Impossibile contattare il server di accesso "
                                        "<b>(https://servizio.example)</b>: la connessione è "
                                        "stata rifiutata. Controlla la rete o riprova fra "
                                        "qualche minuto; se il problema resta, scrivi "
                                        "all'assistenza."}}};
    auto f = p.apri();
    f->show();
    QApplication::processEvents();
    EXPECT_EQ(f->errore()->textFormat(), Qt::PlainText);
    const QLabel* e = f->errore();
    ASSERT_TRUE(e->isVisible());
    // Every line of the wrapped text lies inside the label, and the label inside the window.
    EXPECT_GE(e->height(), e->heightForWidth(e->width()));
    EXPECT_LE(e->geometry().bottom(), f->rect().bottom());
    EXPECT_GT(e->heightForWidth(e->width()), e->fontMetrics().height() * 2);
}
