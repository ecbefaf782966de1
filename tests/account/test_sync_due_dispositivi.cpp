// Two devices of one account, each a process of its own with its own portfolio file, against
// the real local service and Redis. Each reaches the service through a bridge of the test that
// can be taken down, so that a device is offline for as many pull intervals as the test
// drives ticks. Every deposit made on either device must be on both at the end.

#include "account/lab_auth.h"
#include "platform/deposito_chiave.h"
#include "server_finto.h"
#include "servizio_locale.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <set>

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>

using namespace quillmere::account;
using quillmere::test::ServerFinto;
using quillmere::test::ServizioLocale;
using json = nlohmann::ordered_json;

namespace {

// Forwards every request to the service, or answers 503 while down.
class Ponte final {
public:
    explicit Ponte(const std::string& url_servizio)
        : destinazione_(url_servizio)
        , server_(
              [this](const httplib::Request& req, httplib::Response& res) { inoltra(req, res); }) {}

    std::string url() const { return server_.url(); }
    void giu(bool spento) { giu_ = spento; }

private:
    void inoltra(const httplib::Request& req, httplib::Response& res) {
        if (giu_) {
            res.status = 503;
            return;
        }
        httplib::Client client(destinazione_);
        httplib::Headers intestazioni;
        for (const char* nome :
             {"Authorization", "If-None-Match", "If-Match", "X-Versione-Lab", "Accept"}) {
            if (req.has_header(nome)) {
                intestazioni.emplace(nome, req.get_header_value(nome));
            }
        }
        const httplib::Result r =
            req.method == "GET" ? client.Get(req.path, intestazioni)
                                : client.Post(req.path, intestazioni, req.body, "application/json");
        if (!r) {
            res.status = 502;
            return;
        }
        res.status = r->status;
        if (r->has_header("ETag")) {
            res.set_header("ETag", r->get_header_value("ETag"));
        }
        if (!r->body.empty()) {
            res.set_content(r->body, "application/json");
        }
    }

    std::string destinazione_;
    std::atomic<bool> giu_{false};
    ServerFinto server_;
};

// One device: the sync of the program in a process of its own.
class Dispositivo final {
public:
    Dispositivo(const QString& file, const std::string& url, const std::string& token) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLMERE_TOKEN_PROVA"), QString::fromStdString(token));
        processo_.setProcessEnvironment(env);
        processo_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        processo_.start(QStringLiteral(DISPOSITIVO_SYNC), {file, QString::fromStdString(url)});
        processo_.waitForStarted(5000);
    }
    ~Dispositivo() {
        processo_.closeWriteChannel();
        if (!processo_.waitForFinished(10000)) {
            processo_.kill();
            processo_.waitForFinished(2000);
        }
    }
    Dispositivo(const Dispositivo&) = delete;
    Dispositivo& operator=(const Dispositivo&) = delete;

    void invia(const std::string& comando) {
        processo_.write(QByteArray::fromStdString(comando + "\n"));
        processo_.waitForBytesWritten(2000);
    }
    // The answer to the oldest command sent and not yet answered.
    std::string risposta() {
        const QDeadlineTimer scadenza(60000);
        for (;;) {
            while (processo_.canReadLine()) {
                const QByteArray riga = processo_.readLine().trimmed();
                if (riga.startsWith("» ")) {
                    return riga.mid(3).toStdString();
                }
            }
            if (scadenza.hasExpired() || processo_.state() != QProcess::Running) {
                return {};
            }
            processo_.waitForReadyRead(200);
        }
    }
    std::string comando(const std::string& c) {
        invia(c);
        return risposta();
    }
    json documento() { return json::parse(comando("stampa"), nullptr, false); }

private:
    QProcess processo_;
};

// Both devices wait at once, as two machines would.
void attendi_entrambi(Dispositivo& a, Dispositivo& b, int ms) {
    a.invia("attendi " + std::to_string(ms));
    b.invia("attendi " + std::to_string(ms));
    a.risposta();
    b.risposta();
}

struct Conteggio {
    int fatti = 0;
    int persi = 0;
};

// Every movement by its note (each one made has a note of its own).
Conteggio conta(const json& documento, const std::set<std::string>& fatti) {
    std::multiset<std::string> presenti;
    double somma = 0;
    for (const auto& m : documento["movimenti"]) {
        presenti.insert(m["note"].get<std::string>());
        somma += m["importo"].get<double>();
    }
    Conteggio c;
    for (const std::string& nota : fatti) {
        ++c.fatti;
        c.persi += presenti.count(nota) == 0 ? 1 : 0;
        EXPECT_LE(presenti.count(nota), 1U) << "movimento contato due volte: " << nota;
    }
    EXPECT_EQ(presenti.size(), fatti.size()) << "movimenti che nessuno ha fatto";
    const double saldo = documento["conti"]["snai"]["disponibile"].get<double>();
    EXPECT_NEAR(saldo, somma, 0.001) << "saldo diverso dai movimenti";
    return c;
}

class DueDispositivi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dati_.isValid());
        qputenv("LOCALAPPDATA", dati_.path().toUtf8());
        quillmere::platform::imposta_deposito_chiave(quillmere::platform::DepositoChiave::file);
        ASSERT_TRUE(servizio_.avviato());
        const EsitoAuth a = login("mario", "parola-1", servizio_.url());
        const EsitoAuth b = login("mario@esempio.it", "parola-1", servizio_.url());
        ASSERT_TRUE(a.ok && b.ok);
        ponte_a_ = std::make_unique<Ponte>(servizio_.url());
        ponte_b_ = std::make_unique<Ponte>(servizio_.url());
        a_ = std::make_unique<Dispositivo>(dati_.filePath(QStringLiteral("a.json")),
                                           ponte_a_->url(), a.sessione->token);
        b_ = std::make_unique<Dispositivo>(dati_.filePath(QStringLiteral("b.json")),
                                           ponte_b_->url(), b.sessione->token);
    }

    // A deposit of its own amount on a device; the note names it.
    void deposita(Dispositivo& d, const char* chi) {
        ++n_;
        const std::string nota = std::string(chi) + std::to_string(n_);
        d.comando("deposita snai " + std::to_string(n_) + ".25 " + nota);
        fatti_.insert(nota);
    }

    // A leg placed on a surebet of its own (its `puntata` movement is "{id} [{esito}]").
    void segna(Dispositivo& d, const std::string& surebet, const char* esito) {
        ++n_;
        d.comando("segna " + surebet + " " + esito + " snai 2.1 " + std::to_string(n_) + ".5");
        fatti_.insert(surebet + " [" + esito + "]");
    }

    void tick_entrambi() {
        a_->comando("tick");
        b_->comando("tick");
    }

    // A few pull intervals with both devices online, then the count on each.
    void conta_alla_fine(const char* scenario) {
        for (int i = 0; i < 3; ++i) {
            tick_entrambi();
            attendi_entrambi(*a_, *b_, 2500);
        }
        const json doc_a = a_->documento();
        const json doc_b = b_->documento();
        const Conteggio ca = conta(doc_a, fatti_);
        const Conteggio cb = conta(doc_b, fatti_);
        std::cout << "[" << scenario << "] movimenti fatti " << ca.fatti << ", persi su A "
                  << ca.persi << ", persi su B " << cb.persi << std::endl;
        EXPECT_EQ(ca.persi, 0);
        EXPECT_EQ(cb.persi, 0);
        EXPECT_EQ(doc_a["conti"], doc_b["conti"]);
        EXPECT_EQ(doc_a["movimenti"].size(), doc_b["movimenti"].size());
    }

    QTemporaryDir dati_;
    ServizioLocale servizio_{{{QStringLiteral("mario@esempio.it"), QStringLiteral("mario"),
                               QStringLiteral("parola-1")}}};
    std::unique_ptr<Ponte> ponte_a_, ponte_b_;
    std::unique_ptr<Dispositivo> a_, b_;
    std::set<std::string> fatti_;
    int n_ = 0;
};

TEST_F(DueDispositivi, DepositiNelloStessoSecondoRestanoSuEntrambi) {
    for (int giro = 0; giro < 3; ++giro) {
        deposita(*a_, "A");
        deposita(*b_, "B");
        attendi_entrambi(*a_, *b_, 2500);
        tick_entrambi();
    }
    conta_alla_fine("stesso secondo");
}

TEST_F(DueDispositivi, GiocateEDepositiNelloStessoSecondoRestanoSuEntrambi) {
    for (int giro = 0; giro < 2; ++giro) {
        const std::string surebet = "partita" + std::to_string(giro);
        // Both outcomes of one surebet, one on each device, and a deposit beside them.
        segna(*a_, surebet, "1");
        segna(*b_, surebet, "2");
        deposita(*b_, "B");
        attendi_entrambi(*a_, *b_, 2500);
        tick_entrambi();
    }
    conta_alla_fine("giocate");
}

TEST_F(DueDispositivi, UnDispositivoFuoriLineaPerPiuMinutiNonPerdeNulla) {
    deposita(*a_, "A");
    attendi_entrambi(*a_, *b_, 2500);
    tick_entrambi();
    ponte_b_->giu(true);
    // Each tick stands for a minute: B is offline for three.
    for (int minuto = 0; minuto < 3; ++minuto) {
        deposita(*a_, "A");
        if (minuto < 2) {
            deposita(*b_, "B");
        }
        attendi_entrambi(*a_, *b_, 2500);
        tick_entrambi();
    }
    ponte_b_->giu(false);
    conta_alla_fine("fuori linea");
}

} // namespace
