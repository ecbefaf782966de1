#include "base/testi_importi.h"
#include "portfolio/registro/liquidazione_online.h"
#include "portfolio/registro/testi_registro.h"
#include "portfolio/ui/delegati_registro.h"
#include "portfolio/ui/finestra_liquidazione_manuale.h"
#include "portfolio/ui/finestra_modifica_gamba.h"
#include "portfolio/ui/finestra_registro.h"
#include "portfolio/ui/grafico_pnl.h"
#include "portfolio/ui/modello_registro.h"
#include "portfolio/ui/pannello_registro.h"
#include "settlement/registro_fonti.h"
#include "support/cartella_portafoglio_test.h"
#include "support/portafoglio_generato.h"
#include "support/surebet_prova.h"

#include <fstream>
#include <sstream>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>

using namespace quillmere::portfolio;
namespace test = quillmere::test;
namespace settlement = quillmere::settlement;
using json = nlohmann::ordered_json;

namespace {

// Every source answers the same finished match, after a pause when asked.
class FonteFinta final : public settlement::FonteRisultati {
public:
    explicit FonteFinta(int pausa_ms = 0)
        : pausa_ms_(pausa_ms) {}
    // The request is ignored, so whatever day is asked for gets the same 2-1 result, and only a
    // session on Alfa - Beta can be matched.
    std::vector<settlement::RigaFixture>
    fixture_del_giorno(const settlement::RichiestaFonte&) override {
        // The sleep blocks the calling thread, which is what lets a test tell a search on a worker
        // thread from one that freezes the event loop.
        if (pausa_ms_ > 0) {
            QThread::msleep(static_cast<unsigned long>(pausa_ms_));
        }
        settlement::RigaFixture r;
        r.home = "Alfa";
        r.away = "Beta";
        r.home_goals = 2;
        r.away_goals = 1;
        r.fixture_id = "f1";
        r.fonte = "diretta";
        return {r};
    }

private:
    int pausa_ms_;
};

// Only one source is registered, under the same name that its rows carry in fonte. The registry
// takes ownership of it.
std::unique_ptr<settlement::RegistroFonti> fonti_finte(int pausa_ms = 0) {
    auto fonti = std::make_unique<settlement::RegistroFonti>();
    fonti->registra("diretta", std::make_unique<FonteFinta>(pausa_ms));
    return fonti;
}

// Taken relative to the current time, in UTC, so the match has already started whenever the tests
// run.
std::string ieri_iso() {
    return QDateTime::currentDateTimeUtc().addDays(-1).toString(Qt::ISODate).toStdString();
}

// A placed "1" and "2" on a match that started yesterday; returns the session id.
std::string segna_sessione(Archivio& archivio, const std::string& id,
                           const std::string& match = "Alfa - Beta") {
    std::string sessione_id;
    archivio.aggiornamento_bloccato([&](Documento& d) {
        const json sb = test::surebet_prova(
            {.id = id, .match = match, .sport = "Calcio - Serie A", .commence_time = ieri_iso()});
        regola_disponibile(d, "snai", 100.0, "", "deposito");
        regola_disponibile(d, "sisal", 100.0, "", "deposito");
        segna_giocata(d, {sb, "1", "snai", 2.1, 12.5});
        sessione_id = segna_giocata(d, {sb, "2", "sisal", 2.0, 13.5})["id"];
    });
    return sessione_id;
}

struct Scatole {
    bool si = true;
    // Questions, information and warnings share one list in the order shown, so back() is the
    // latest box of any kind.
    std::vector<std::pair<QString, QString>> mostrate; // title, text of every box

    InterazioniRegistro interazioni(std::function<bool(QDialog&)> dialogo = {}) {
        auto registra = [this](QWidget*, const QString& t, const QString& testo) {
            mostrate.emplace_back(t, testo);
        };
        return {{[this](QWidget*, const QString& t, const QString& testo) {
                     mostrate.emplace_back(t, testo);
                     return si;
                 },
                 registra, registra},
                std::move(dialogo),
                {},
                {},
                {}};
    }
};

json stato_sessioni(Archivio& archivio) {
    json r = json::array();
    // The document outlives the loop: a temporary's member would die before the first step.
    json documento = archivio.carica();
    for (const auto& s : documento["sessioni"]) {
        r.push_back({s["stato"], s["pnl_realizzato"], s.value("risultato_match", json())});
    }
    return r;
}

} // namespace

class PannelloRegistroTest : public CartellaPortafoglioTest {
protected:
    // Panels refer to this object, so a test can change the provider or the theme while a panel is
    // alive. The night theme decides the colours expected at first.
    json config = {{"tema_ui", "notte"}};
};

TEST_F(PannelloRegistroTest, RigheBadgeEBottoni) {
    const std::string id = segna_sessione(*archivio_, "sb1");
    Scatole s;
    FinestraRegistro f(*archivio_, config, nullptr, nullptr, s.interazioni());
    EXPECT_EQ(f.windowTitle(), "Portafoglio — Registro");
    PannelloRegistro* p = f.pannello();
    ASSERT_EQ(p->modello()->rowCount(), 1);
    EXPECT_EQ(p->modello()->index(0, COL_DATA).data(Qt::UserRole).toString().toStdString(), id);
    EXPECT_EQ(p->badge_realizzato()->text(), "Realizzato: +0.00 €");
    EXPECT_EQ(p->dettaglio_realizzato()->text(), "Liquidate: 0 · Aperte: 1");
    const QString gambe = p->modello()->index(0, COL_GAMBE).data(RUOLO_HTML_GAMBE).toString();
    EXPECT_TRUE(gambe.contains("— 12.50€ @ 2.10")) << gambe.toStdString();
    EXPECT_TRUE(gambe.contains("— 13.50€ @ 2.00"));
    EXPECT_EQ(p->modello()->index(0, COL_RISULTATO).data().toString(), "● In corso");
    EXPECT_EQ(p->modello()->index(0, COL_RISULTATO).data(RUOLO_BADGE_SFONDO).value<QColor>(),
              QColor("#1E3A5F"));
    EXPECT_EQ(p->tabella()->rowHeight(0), 86);
    EXPECT_FALSE(p->grafico()->isVisibleTo(p));

    QPushButton* ritenta = p->bottone("Ritenta online");
    p->seleziona_riga(0);
    EXPECT_TRUE(p->bottone("Elimina")->isEnabled());
    EXPECT_FALSE(ritenta->isEnabled());
    archivio_->aggiornamento_bloccato([&](Documento& d) { liquida_sessione(d, id, {"1"}); });
    p->ricarica();
    p->seleziona_riga(0);
    EXPECT_TRUE(ritenta->isEnabled());
    EXPECT_EQ(p->badge_realizzato()->text(), "Realizzato: +0.25 €");
    EXPECT_TRUE(p->grafico()->isVisibleTo(p));
    ASSERT_FALSE(p->grafico()->punti().isEmpty());
    EXPECT_DOUBLE_EQ(p->grafico()->punti().back().y(), 0.25);

    p->imposta_filtro("aperte");
    EXPECT_EQ(p->modello()->rowCount(), 0);
    p->imposta_filtro("refertate");
    EXPECT_EQ(p->modello()->rowCount(), 1);
    p->aggiorna_stato_sync("☁ Sincronizzato alle 10:00");
    EXPECT_EQ(p->stato_sync()->text(), "☁ Sincronizzato alle 10:00");
    // A conflict names a session as another device wrote it.
    EXPECT_EQ(p->stato_sync()->textFormat(), Qt::PlainText);
}

TEST_F(PannelloRegistroTest, ChiudiOnlineSenzaChiaveAvvisaSoltantoSenzaCandidatiSalva) {
    config["risultati_api_provider"] = "rapidapi";
    Scatole s;
    PannelloRegistro p(*archivio_, config, nullptr, nullptr, s.interazioni());
    p._auto_liquida();
    ASSERT_EQ(s.mostrate.size(), 1u);
    EXPECT_EQ(s.mostrate[0].first, "Esiti");
    EXPECT_EQ(s.mostrate[0].second, "Questo provider richiede una chiave API (oppure scegli Auto "
                                    "/ Solo Diretta.it in Impostazioni esiti).");
    EXPECT_FALSE(std::filesystem::exists(percorso_));

    config["risultati_api_provider"] = "auto";
    p._auto_liquida();
    ASSERT_EQ(s.mostrate.size(), 2u);
    EXPECT_EQ(s.mostrate[1].first, "Liquidazione automatica");
    EXPECT_EQ(s.mostrate[1].second, "Liquidate: 0\nNon abbinate / sotto soglia: 0\nCandidati: 0");
    EXPECT_TRUE(std::filesystem::exists(percorso_));
}

TEST_F(PannelloRegistroTest, ChiudiOnlineSulThreadDaLoStessoEsitoDellaRicercaBloccante) {
    segna_sessione(*archivio_, "sb1");
    segna_sessione(*archivio_, "sb2", "Gamma - Delta");
    const std::string prima = leggi(percorso_);

    // The blocking search, applied the same way.
    auto fonti = fonti_finte();
    const auto candidati = sessioni_da_liquidare(archivio_->carica());
    const auto trovati = cerca_risultati(candidati, config_ricerca(config), *fonti);
    std::vector<NotaLiquidazione> note;
    for (std::size_t i = 0; i < candidati.size(); ++i) {
        if (auto n = nota_da_risultato(candidati[i], trovati[i])) {
            note.push_back(*n);
        }
    }
    EXPECT_EQ(applica_note(*archivio_, note), 1);
    const json atteso = stato_sessioni(*archivio_);
    scrivi(percorso_, prima);

    // The panel's search on a slow source: the event loop keeps turning meanwhile.
    Scatole s;
    PannelloRegistro p(
        *archivio_, config, [](const json&) { return fonti_finte(150); }, nullptr, s.interazioni());
    QSignalSpy cambiati(&p, &PannelloRegistro::dati_cambiati);
    int giri = 0;
    QTimer battito;
    QObject::connect(&battito, &QTimer::timeout, [&] { ++giri; });
    battito.start(10);
    p._auto_liquida();
    EXPECT_GT(giri, 5);
    EXPECT_EQ(stato_sessioni(*archivio_), atteso);
    ASSERT_EQ(s.mostrate.size(), 1u);
    EXPECT_EQ(s.mostrate[0].second, "Liquidate: 1\nNon abbinate / sotto soglia: 1\nCandidati: 2");
    EXPECT_EQ(cambiati.count(), 1);
}

TEST_F(PannelloRegistroTest, AManoRitentaModificaEdElimina) {
    const std::string id = segna_sessione(*archivio_, "sb1");
    Scatole s;
    std::function<bool(QDialog&)> dialogo;
    PannelloRegistro p(*archivio_, config, nullptr, nullptr,
                       s.interazioni([&](QDialog& d) { return dialogo(d); }));
    QSignalSpy cambiati(&p, &PannelloRegistro::dati_cambiati);
    p.seleziona_riga(0);

    dialogo = [](QDialog& d) {
        auto& m = dynamic_cast<FinestraLiquidazioneManuale&>(d);
        EXPECT_EQ(m.righe().size(), 2u);
        // Each outcome box names its bookmaker as the catalogue shows it.
        EXPECT_EQ(m.righe()[0].vincente->text(), "1 (SNAI)");
        EXPECT_EQ(m.righe()[1].vincente->text(), "2 (Sisal)");
        m.spin_casa()->setValue(0);
        m.spin_trasferta()->setValue(3);
        return true;
    };
    p._manuale();
    Documento d = archivio_->carica();
    EXPECT_EQ(d["sessioni"][0]["stato"], "liquidata");
    EXPECT_DOUBLE_EQ(d["sessioni"][0]["pnl_realizzato"].get<double>(), 1.0);
    EXPECT_EQ(d["sessioni"][0]["risultato_match"]["fonte"], "manuale");
    EXPECT_EQ(p.badge_realizzato()->text(), "Realizzato: +1.00 €");

    // Retry with no sources: the settlement is undone and the session open again.
    p.seleziona_riga(0);
    p._ritenta_auto();
    EXPECT_EQ(s.mostrate.back().first, "Ritenta online");
    EXPECT_TRUE(s.mostrate.back().second.contains("Nessun FT abbinato online"));
    EXPECT_EQ(archivio_->carica()["sessioni"][0]["stato"], "completa");

    p.seleziona_riga(0);
    dialogo = [](QDialog& d) {
        auto& m = dynamic_cast<FinestraModificaGamba&>(d);
        m.spin_stake()->setValue(20.0);
        m.salva_correzione();
        return m.result() == QDialog::Accepted;
    };
    p._modifica_gamba();
    d = archivio_->carica();
    EXPECT_DOUBLE_EQ(d["sessioni"][0]["gambe"][0]["stake"].get<double>(), 20.0);
    EXPECT_DOUBLE_EQ(d["conti"]["snai"]["disponibile"].get<double>(), 80.0);

    const QString csv = temporanea_.filePath("registro.csv");
    InterazioniRegistro con_file = s.interazioni();
    const QString xlsx = temporanea_.filePath("registro.xlsx");
    con_file.file_csv = [&](QWidget*) {
        return csv;
    };
    con_file.file_xlsx = [&](QWidget*) {
        return xlsx;
    };
    con_file.formato_csv = [](QWidget*) {
        return FormatoCsv{.separatore = ';', .virgola_decimale = true, .bom = true};
    };
    PannelloRegistro esporta(*archivio_, config, nullptr, nullptr, con_file);
    esporta.esporta_csv();
    std::stringstream letto;
    letto << std::ifstream(csv.toStdString()).rdbuf();
    EXPECT_EQ(letto.str().rfind("\xEF\xBB\xBFsessione_id;", 0), 0u);
    EXPECT_NE(letto.str().find(";Alfa - Beta;"), std::string::npos);
    std::stringstream gambe;
    gambe << std::ifstream(temporanea_.filePath("registro_gambe.csv").toStdString()).rdbuf();
    EXPECT_NE(gambe.str().find(";20,00;piazzata;"), std::string::npos) << gambe.str();
    esporta.esporta_excel();
    std::stringstream cartella;
    cartella << std::ifstream(xlsx.toStdString(), std::ios::binary).rdbuf();
    EXPECT_EQ(cartella.str().rfind("PK", 0), 0u);

    p.seleziona_riga(0);
    p._elimina();
    EXPECT_TRUE(s.mostrate.back().second.startsWith("Eliminare questa giocata dal registro?"));
    d = archivio_->carica();
    EXPECT_TRUE(d["sessioni"].empty());
    EXPECT_DOUBLE_EQ(d["conti"]["snai"]["disponibile"].get<double>(), 100.0);
    EXPECT_DOUBLE_EQ(d["conti"]["sisal"]["disponibile"].get<double>(), 100.0);
    EXPECT_EQ(p.modello()->rowCount(), 0);
    EXPECT_GE(cambiati.count(), 4);
}

// Ticked boxes alone give no score to store; a session reopened has no P&L to show.
TEST_F(PannelloRegistroTest, SpunteSenzaPunteggioERiapertaSenzaPnl) {
    segna_sessione(*archivio_, "sb1");
    Scatole s;
    std::function<bool(QDialog&)> dialogo = [](QDialog& d) {
        auto& m = dynamic_cast<FinestraLiquidazioneManuale&>(d);
        m.righe()[0].vincente->setChecked(true);
        return true;
    };
    PannelloRegistro p(*archivio_, config, nullptr, nullptr,
                       s.interazioni([&](QDialog& d) { return dialogo(d); }));
    p.seleziona_riga(0);
    p._manuale();
    Documento d = archivio_->carica();
    ASSERT_EQ(d["sessioni"][0]["stato"], "liquidata");
    EXPECT_TRUE(d["sessioni"][0]["risultato_match"]["home_goals"].is_null());
    EXPECT_TRUE(d["sessioni"][0]["risultato_match"]["away_goals"].is_null());
    EXPECT_FALSE(p.modello()->index(0, COL_PNL).data().toString().isEmpty());

    p.seleziona_riga(0);
    p._ritenta_auto();
    EXPECT_TRUE(p.modello()->index(0, COL_PNL).data().toString().isEmpty());
    EXPECT_EQ(p.modello()->index(0, COL_RISULTATO).data().toString(), "● In corso");
    // A score set by hand is kept beside the ticks.
    dialogo = [](QDialog& d) {
        auto& m = dynamic_cast<FinestraLiquidazioneManuale&>(d);
        m.righe()[0].vincente->setChecked(true);
        m.spin_casa()->setValue(2);
        return true;
    };
    p.seleziona_riga(0);
    p._manuale();
    d = archivio_->carica();
    EXPECT_EQ(d["sessioni"][0]["risultato_match"]["home_goals"], 2);
    EXPECT_EQ(d["sessioni"][0]["risultato_match"]["away_goals"], 0);
}

TEST_F(PannelloRegistroTest, LiquidazioneManualeEModificaGambaSuSessioneLiquidata) {
    const std::string id = segna_sessione(*archivio_, "sb1");
    archivio_->aggiornamento_bloccato([&](Documento& d) { liquida_sessione(d, id, {"1"}); });
    const Documento sessione = archivio_->carica()["sessioni"][0];
    FinestraModificaGamba m(*archivio_, sessione);
    EXPECT_FALSE(m.btn_salva()->isEnabled());
    EXPECT_FALSE(m.spin_stake()->isEnabled());
    EXPECT_TRUE(m.btn_rimuovi()->isEnabled());
    EXPECT_EQ(m.btn_salva()->toolTip(), "Non disponibile su una sessione già liquidata.");
    EXPECT_EQ(_etichetta_gamba_modifica(sessione["gambe"][0]), "1 @ SNAI — 12.50€ @ 2.100 (vinta)");
    std::vector<QString> domande;
    FinestraModificaGamba r(*archivio_, sessione, nullptr,
                            {[&](QWidget*, const QString&, const QString& t) {
                                 domande.push_back(t);
                                 return true;
                             },
                             {},
                             {}});
    r.rimuovi();
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_TRUE(domande[0].endsWith(" e il guadagno/perdita della sessione riallineato."));
    EXPECT_EQ(r.result(), QDialog::Accepted);
    EXPECT_EQ(archivio_->carica()["sessioni"][0]["gambe"].size(), 1u);
}

// In a wide window the action buttons stand on one line; in a pane narrower than their sum
// they go on more lines, every one whole and none over another.
TEST_F(PannelloRegistroTest, BottoniDelleAzioniMaiSovrappostiAncheInUnRiquadroStretto) {
    const struct {
        int larghezza;
        bool una_riga;
    } casi[] = {{1400, true}, {560, false}, {330, false}};
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.larghezza);
        // As in the main window's right-hand area: the pane's width, whatever the page asks.
        QStackedWidget riquadro;
        riquadro.setMinimumWidth(220);
        auto* pagina = new PannelloRegistro(*archivio_, config);
        riquadro.addWidget(pagina);
        riquadro.resize(caso.larghezza, 700);
        riquadro.show();
        QCoreApplication::processEvents();
        PannelloRegistro& p = *pagina;
        std::vector<QRect> rettangoli;
        for (const char* testo : {"Chiudi online", "Ritenta online", "A mano", "Modifica gamba",
                                  "Elimina", "Esporta CSV", "Esporta Excel"}) {
            QPushButton* b = p.bottone(QString::fromUtf8(testo));
            ASSERT_NE(b, nullptr) << testo;
            const QRect r(b->mapTo(&p, QPoint(0, 0)), b->size());
            EXPECT_GE(b->width(), std::max(b->minimumWidth(), b->sizeHint().width())) << testo;
            EXPECT_GE(b->height(), b->sizeHint().height()) << testo;
            EXPECT_TRUE(p.rect().contains(r)) << testo;
            for (const QRect& altro : rettangoli) {
                EXPECT_FALSE(r.intersects(altro)) << testo;
            }
            rettangoli.push_back(r);
        }
        EXPECT_EQ(rettangoli.front().top() == rettangoli.back().top(), caso.una_riga);
    }
}

// A theme switch while the register is shown gives its badges and amounts the new colours.
TEST_F(PannelloRegistroTest, IlCambioDiTemaRidipingeBadgeEImporti) {
    segna_sessione(*archivio_, "sb1");
    PannelloRegistro p(*archivio_, config);
    EXPECT_TRUE(p.badge_realizzato()->styleSheet().contains("#1F2937"));
    config["tema_ui"] = "giorno";
    p.setStyleSheet(QStringLiteral("QWidget { }")); // what the window's switch does to it
    QCoreApplication::processEvents();
    EXPECT_TRUE(p.badge_realizzato()->styleSheet().contains("#E5E7EB"))
        << p.badge_realizzato()->styleSheet().toStdString();
    EXPECT_EQ(p.modello()->index(0, COL_RISULTATO).data(RUOLO_BADGE_SFONDO).value<QColor>(),
              QColor("#DBEAFE"));
}

// The chart draws one point per settlement of the period at its time, each the register's P&L
// up to it, and ends on the badge's figure.
// Folded, the chart leaves its room to the rows and stays folded across reloads.
TEST_F(PannelloRegistroTest, IlGraficoSiPiega) {
    const std::string id = segna_sessione(*archivio_, "sb1");
    archivio_->aggiornamento_bloccato([&](Documento& d) { liquida_sessione(d, id, {"1"}); });
    Scatole s;
    PannelloRegistro p(*archivio_, config, nullptr, nullptr, s.interazioni());
    p.resize(900, 700);
    p.show();
    QApplication::processEvents();
    ASSERT_TRUE(p.grafico()->isVisible());
    const int altezza = p.tabella()->height();
    p.bottone_grafico()->click();
    QApplication::processEvents();
    EXPECT_FALSE(p.grafico()->isVisible());
    EXPECT_GT(p.tabella()->height(), altezza);
    EXPECT_EQ(p.bottone_grafico()->text(), "Mostra grafico");
    p.ricarica();
    QApplication::processEvents();
    EXPECT_FALSE(p.grafico()->isVisible());
    p.bottone_grafico()->click();
    QApplication::processEvents();
    EXPECT_TRUE(p.grafico()->isVisible());
}

TEST_F(PannelloRegistroTest, IlGraficoSegueIlRealizzatoDelRegistro) {
    const Documento d = quillmere::test::genera_portafoglio(3).documento;
    archivio_->salva(d);
    PannelloRegistro p(*archivio_, config);
    p.data_da()->setDate(QDate(2026, 2, 1));
    p.data_a()->setDate(QDate(2026, 3, 31));
    p.ricarica();
    const CriteriRegistro c = p.criteri();
    const Documento pnl = pnl_nel_periodo(d, c.inizio, c.fine);
    const QList<QPointF> punti = p.grafico()->punti();
    ASSERT_EQ(punti.size(), pnl["sessioni_liquidate"].get<int>());
    ASSERT_GT(punti.size(), 3);
    for (qsizetype i = 0; i < punti.size(); ++i) {
        const auto fino = std::chrono::system_clock::time_point(
            std::chrono::milliseconds(static_cast<qint64>(punti[i].x())));
        // Settlements at the same second are points of their own; the last one is the total.
        if (i + 1 == punti.size() || punti[i + 1].x() != punti[i].x()) {
            EXPECT_DOUBLE_EQ(punti[i].y(), pnl_nel_periodo(d, c.inizio, fino)["pnl"].get<double>());
        }
        if (i > 0) {
            EXPECT_LE(punti[i - 1].x(), punti[i].x());
        }
    }
    EXPECT_EQ(
        p.badge_realizzato()->text(),
        QString::fromStdString("Realizzato: " + quillmere::testo_euro(pnl["pnl"].get<double>(), 2,
                                                                      quillmere::Segno::sempre)));
}

TEST(AsseTondo, PassiDaUnoDueCinqueConLoZeroDentro) {
    const struct {
        double minimo, massimo;
        AsseTondo atteso;
    } casi[] = {
        {-28.3, 6.1, {-30, 10, 10}}, {0, 0.25, {0, 0.5, 0.5}},    {-56.99, 0, {-60, 0, 20}},
        {0, 100, {0, 150, 50}},      {12, 3400, {0, 4000, 1000}},
    };
    for (const auto& c : casi) {
        const AsseTondo a = asse_tondo(c.minimo, c.massimo);
        EXPECT_DOUBLE_EQ(a.minimo, c.atteso.minimo) << c.minimo << " " << c.massimo;
        EXPECT_DOUBLE_EQ(a.massimo, c.atteso.massimo) << c.minimo << " " << c.massimo;
        EXPECT_DOUBLE_EQ(a.passo, c.atteso.passo) << c.minimo << " " << c.massimo;
    }
}
