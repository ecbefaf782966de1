// The background settlement run: what it settles, what it saves, and what it leaves to
// the other writers of the portfolio.
#include "portfolio/liquidazione/liquidazione_silenziosa.h"
#include "support/cartella_portafoglio_test.h"

#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <map>
#include <mutex>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace quillmere;
using namespace quillmere::settlement;
using portfolio::Documento;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

Documento surebet(const std::string& id, const std::string& match, const std::string& mercato,
                  std::vector<std::string> esiti, double ore_fa = 3) {
    Documento gambe = Documento::array();
    for (const auto& e : esiti) {
        gambe.push_back({{"esito", e}, {"bookmaker", "book_" + e}, {"quota", 2.5}});
    }
    const auto inizio =
        QDateTime::currentDateTimeUtc().addSecs(static_cast<qint64>(-ore_fa * 3600));
    return {{"id", id},
            {"match", match},
            {"sport", "Calcio - Serie A"},
            {"mercato", mercato},
            {"mercato_etichetta", mercato},
            {"commence_time", inizio.toString(Qt::ISODate).toStdString()},
            {"gambe", std::move(gambe)}};
}

// Marks `esito` of `sb` placed (10 euro at 2.5) in the stored portfolio.
void segna(portfolio::Archivio& archivio, const Documento& sb, const std::string& esito) {
    archivio.aggiornamento_bloccato([&](Documento& d) {
        const std::string book = "book_" + esito;
        portfolio::regola_disponibile(d, book, 100, "deposito di prova", "deposito");
        portfolio::segna_giocata(
            d,
            {.surebet = sb, .esito = esito, .bookmaker = book, .quota_giocata = 2.5, .stake = 10});
    });
}

const Documento* sessione_di(const Documento& doc, const std::string& surebet_id) {
    for (const auto& s : doc["sessioni"]) {
        if (s.value("surebet_id", "") == surebet_id) {
            return &s;
        }
    }
    return nullptr;
}

// Lets the worker finish and its queued signals arrive (at most ten seconds).
void attendi_fine(LiquidazioneSilenziosa& l) {
    QElapsedTimer t;
    t.start();
    while (l.in_esecuzione() && t.elapsed() < 10000) {
        QTest::qWait(5);
    }
    QTest::qWait(20);
}

// Finished matches by team pair; `durante` runs on the worker thread at each request.
class FontiFinte final : public FontiRisultati {
public:
    std::map<std::string, std::pair<int, int>> punteggi;
    std::function<void(const std::string&)> durante;
    std::atomic<int> richieste{0};

    std::vector<RigaFixture> fetch_fixtures_fonte(std::string_view fonte, const QDateTime&,
                                                  const std::vector<int>&, const std::string&,
                                                  const std::string& match,
                                                  const std::string&) override {
        if (fonte != "diretta") {
            return {};
        }
        ++richieste;
        if (durante) {
            durante(match);
        }
        // A day's answer: every finished match, whoever asks.
        std::vector<RigaFixture> righe;
        for (const auto& [partita, gol] : punteggi) {
            const auto pos = partita.find(" vs ");
            RigaFixture r;
            r.home = partita.substr(0, pos);
            r.away = partita.substr(pos + 4);
            r.home_goals = gol.first;
            r.away_goals = gol.second;
            r.fonte = "diretta";
            righe.push_back(std::move(r));
        }
        return righe;
    }
};

class LiquidazionePortafoglio : public CartellaPortafoglioTest {
protected:
    void SetUp() override {
        CartellaPortafoglioTest::SetUp();
        QObject::connect(archivio_.get(), &portfolio::Archivio::salvato,
                         [this](const Documento&) { ++salvataggi_; });
    }

    // Runs one tick and waits for its worker to finish.
    int esegui(FontiFinte* fonti, const base::Config& config = base::valori_default()) {
        LiquidazioneSilenziosa l(archivio_, [fonti](const base::Config&) {
            return std::unique_ptr<FontiRisultati>(new Inoltro(*fonti));
        });
        QSignalSpy spia(&l, &LiquidazioneSilenziosa::liquidate);
        l._prova_liquidazione_portafoglio_silenziosa(config);
        attendi_fine(l);
        EXPECT_LE(spia.count(), 1);
        return spia.isEmpty() ? 0 : spia.at(0).at(0).toInt();
    }

    // Hands the test's sources to the run without giving them away.
    class Inoltro final : public FontiRisultati {
    public:
        explicit Inoltro(FontiRisultati& f)
            : f_(f) {}
        std::vector<RigaFixture> fetch_fixtures_fonte(std::string_view a, const QDateTime& b,
                                                      const std::vector<int>& c,
                                                      const std::string& d, const std::string& e,
                                                      const std::string& g) override {
            return f_.fetch_fixtures_fonte(a, b, c, d, e, g);
        }

    private:
        FontiRisultati& f_;
    };

    std::atomic<int> salvataggi_{0};
};

TEST_F(LiquidazionePortafoglio, DueLiquidateUnSalvataggioEIlMessaggioConDue) {
    const auto a = surebet("sa", "Inter vs Milan", "1X2", {"1", "X", "2"});
    const auto b = surebet("sb", "Roma vs Lazio", "U/O 2.5", {"O", "U"});
    const auto c = surebet("sc", "Bari vs Pisa", "1X2", {"1", "2"});
    const auto futura = surebet("sd", "Como vs Parma", "1X2", {"1", "2"}, -1);
    segna(*archivio_, a, "1");
    segna(*archivio_, a, "X");
    segna(*archivio_, b, "U");
    segna(*archivio_, c, "1");
    segna(*archivio_, futura, "1");
    FontiFinte fonti;
    fonti.punteggi = {{"Inter vs Milan", {2, 0}},
                      {"Roma vs Lazio", {1, 1}},
                      {"Bari vs Pisa", {1, 1}},
                      {"Como vs Parma", {3, 0}}};
    salvataggi_ = 0;
    EXPECT_EQ(esegui(&fonti), 2);
    EXPECT_EQ(salvataggi_, 1) << "the run saves once, with the hook";
    const Documento doc = archivio_->carica();
    EXPECT_EQ(sessione_di(doc, "sa")->value("stato", ""), "liquidata");
    EXPECT_EQ(sessione_di(doc, "sa")->at("risultato_match").value("fonte", ""), "diretta");
    EXPECT_EQ(sessione_di(doc, "sb")->value("stato", ""), "liquidata");
    EXPECT_NE(sessione_di(doc, "sc")->value("stato", ""), "liquidata")
        << "a 1-1 decides nothing for a session of 1 and 2";
    EXPECT_NE(sessione_di(doc, "sd")->value("stato", ""), "liquidata") << "not yet due";
    EXPECT_EQ(fonti.richieste, 3) << "each day of a source is asked once per run, not per session";
}

TEST_F(LiquidazionePortafoglio, NienteDecisoNienteSalvato) {
    const auto a = surebet("sa", "Inter vs Milan", "1X2", {"1", "2"});
    segna(*archivio_, a, "1");
    const std::string prima = leggi(percorso_);
    FontiFinte fonti;
    fonti.punteggi = {{"Inter vs Milan", {0, 0}}};
    salvataggi_ = 0;
    EXPECT_EQ(esegui(&fonti), 0);
    fonti.punteggi.clear();
    EXPECT_EQ(esegui(&fonti), 0);
    EXPECT_EQ(salvataggi_, 0);
    EXPECT_EQ(leggi(percorso_), prima);
}

TEST_F(LiquidazionePortafoglio, LeModificheDegliAltriDuranteLaRicercaRestano) {
    const auto a = surebet("sa", "Inter vs Milan", "1X2", {"1", "2"});
    const auto b = surebet("sb", "Roma vs Lazio", "1X2", {"1", "2"});
    const auto nuova = surebet("sn", "Bari vs Pisa", "1X2", {"1", "2"}, -5);
    segna(*archivio_, a, "1");
    segna(*archivio_, b, "2");
    FontiFinte fonti;
    fonti.punteggi = {{"Inter vs Milan", {2, 0}}, {"Roma vs Lazio", {0, 1}}};
    bool fatto = false;
    fonti.durante = [&](const std::string&) {
        if (fatto) {
            return;
        }
        fatto = true;
        // The user settles one session by hand and marks a new leg while the run asks.
        archivio_->aggiornamento_bloccato([&](Documento& d) {
            const auto* s = sessione_di(d, "sa");
            portfolio::liquida_sessione(d, s->value("id", ""), {"2"},
                                        Documento{{"fonte", "manuale"}});
        });
        segna(*archivio_, nuova, "1");
    };
    EXPECT_EQ(esegui(&fonti), 1);
    const Documento doc = archivio_->carica();
    EXPECT_EQ(sessione_di(doc, "sa")->at("risultato_match").value("fonte", ""), "manuale");
    EXPECT_EQ(sessione_di(doc, "sb")->value("stato", ""), "liquidata");
    ASSERT_NE(sessione_di(doc, "sn"), nullptr) << "the leg marked meanwhile is kept";
    EXPECT_EQ(sessione_di(doc, "sn")->at("gambe").size(), 2u);
}

TEST_F(LiquidazionePortafoglio, UnTickDuranteUnaLiquidazioneNonAvviaNulla) {
    segna(*archivio_, surebet("sa", "Inter vs Milan", "1X2", {"1", "2"}), "1");
    std::mutex m;
    std::condition_variable cv;
    bool via = false;
    FontiFinte fonti;
    fonti.punteggi = {{"Inter vs Milan", {2, 0}}};
    fonti.durante = [&](const std::string&) {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return via; });
    };
    std::atomic<int> create{0};
    LiquidazioneSilenziosa l(archivio_, [&](const base::Config&) {
        ++create;
        return std::unique_ptr<FontiRisultati>(new Inoltro(fonti));
    });
    QSignalSpy spia(&l, &LiquidazioneSilenziosa::liquidate);
    l._prova_liquidazione_portafoglio_silenziosa(base::valori_default());
    ASSERT_TRUE(l.in_esecuzione());
    l._prova_liquidazione_portafoglio_silenziosa(base::valori_default());
    l._prova_liquidazione_portafoglio_silenziosa(base::valori_default());
    {
        std::lock_guard lock(m);
        via = true;
    }
    cv.notify_all();
    attendi_fine(l);
    EXPECT_EQ(create, 1);
    ASSERT_EQ(spia.count(), 1);
    EXPECT_EQ(spia.at(0).at(0).toInt(), 1);
    // Idle again: the next tick runs.
    l._prova_liquidazione_portafoglio_silenziosa(base::valori_default());
    attendi_fine(l);
    EXPECT_EQ(create, 2);
}

TEST_F(LiquidazionePortafoglio, ProviderApiSenzaChiaveNonAvviaEUnGuastoVaSoloNelLog) {
    segna(*archivio_, surebet("sa", "Inter vs Milan", "1X2", {"1", "2"}), "1");
    std::atomic<int> create{0};
    LiquidazioneSilenziosa l(archivio_,
                             [&](const base::Config&) -> std::unique_ptr<FontiRisultati> {
                                 ++create;
                                 throw std::runtime_error("fonti non disponibili");
                             });
    for (const char* provider : {"apisports", "RapidAPI"}) {
        base::Config c = base::valori_default();
        c["risultati_api_provider"] = provider;
        c["risultati_api_key"] = "  ";
        l._prova_liquidazione_portafoglio_silenziosa(c);
        EXPECT_FALSE(l.in_esecuzione()) << provider;
    }
    EXPECT_EQ(create, 0);
    QSignalSpy spia(&l, &LiquidazioneSilenziosa::liquidate);
    CaptureStdout();
    l._prova_liquidazione_portafoglio_silenziosa(base::valori_default());
    attendi_fine(l);
    const std::string log = GetCapturedStdout();
    EXPECT_EQ(create, 1);
    EXPECT_TRUE(spia.isEmpty());
    EXPECT_NE(log.find("[portafoglio] liquidazione automatica: fonti non disponibili"),
              std::string::npos)
        << log;
}

TEST_F(LiquidazionePortafoglio, ChiusuraAttendeAlPiuIlTempoDatoENonSalva) {
    segna(*archivio_, surebet("sa", "Inter vs Milan", "1X2", {"1", "2"}), "1");
    segna(*archivio_, surebet("sb", "Roma vs Lazio", "1X2", {"1", "2"}), "1");
    const std::string prima = leggi(percorso_);
    std::atomic<bool> rilascia{false};
    FontiFinte fonti;
    fonti.punteggi = {{"Inter vs Milan", {2, 0}}, {"Roma vs Lazio", {2, 0}}};
    fonti.durante = [&](const std::string&) {
        while (!rilascia.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    {
        LiquidazioneSilenziosa l(archivio_, [&](const base::Config&) {
            return std::unique_ptr<FontiRisultati>(new Inoltro(fonti));
        });
        l._prova_liquidazione_portafoglio_silenziosa(base::valori_default());
        // Stopped while a source holds it: a run stopped before its first session ends at once.
        QElapsedTimer attesa;
        attesa.start();
        while (fonti.richieste.load() == 0 && attesa.elapsed() < 10000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        QElapsedTimer t;
        t.start();
        l.ferma(200);
        EXPECT_GE(t.elapsed(), 190);
        EXPECT_LT(t.elapsed(), 2000);
        EXPECT_FALSE(l.in_esecuzione()) << "forgotten";
        rilascia = true;
    }
    QTest::qWait(300);
    EXPECT_EQ(leggi(percorso_), prima) << "an interrupted run saves nothing";
}

} // namespace
