#include "portfolio/ui/finestra_conti.h"
#include "portfolio/ui/pannello_conti.h"
#include "support/cartella_portafoglio_test.h"
#include "support/surebet_prova.h"

#include <csignal>
#include <sys/resource.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

using namespace quillmere::portfolio;
namespace test = quillmere::test;

namespace {

// Records every box and answers the questions.
struct Scatole {
    // Read at each question, so a test can answer No and then Yes on the same panel.
    bool si = true;
    std::vector<QString> domande, informazioni, avvisi;

    // The lambdas capture this, so the Scatole object has to outlive the panel. Titles are checked
    // for questions and warnings, not for information boxes.
    MessaggiPortafoglio messaggi() {
        return {[this](QWidget*, const QString& t, const QString& testo) {
                    EXPECT_EQ(t, "Conti");
                    domande.push_back(testo);
                    return si;
                },
                [this](QWidget*, const QString&, const QString& testo) {
                    informazioni.push_back(testo);
                },
                [this](QWidget*, const QString& t, const QString& testo) {
                    EXPECT_EQ(t, "Conti");
                    avvisi.push_back(testo);
                }};
    }
};

// Returns the three amounts in columns 1 to 3; column 0 holds the bookmaker, with its key under
// Qt::UserRole. The row must exist, because item() gives null for an empty cell, so check the row
// count first.
QStringList riga(const QTableWidget* t, int r) {
    QStringList celle;
    for (int c = 1; c < 4; ++c) {
        celle << t->item(r, c)->text();
    }
    return celle;
}

} // namespace

class PannelloContiTest : public CartellaPortafoglioTest {};

TEST_F(PannelloContiTest, DepositoPrelievoEliminaConLeLoroRegole) {
    Scatole s;
    PannelloConti p(*archivio_, nullptr, s.messaggi());
    QSignalSpy cambiati(&p, &PannelloConti::dati_cambiati);
    ASSERT_EQ(p.tabella()->rowCount(), 0);
    p.combo_book()->setCurrentIndex(p.combo_book()->findData("snai"));
    p.btn_deposito()->click();
    ASSERT_EQ(p.tabella()->rowCount(), 1);
    EXPECT_EQ(riga(p.tabella(), 0), (QStringList{"100.00", "0.00", "100.00"}));
    EXPECT_EQ(p.tabella()->item(0, 0)->data(Qt::UserRole).toString(), "snai");
    EXPECT_EQ(cambiati.count(), 1);

    // More than the free balance: refused, nothing saved.
    p.spin_importo()->setValue(100.01);
    p.btn_prelievo()->click();
    ASSERT_EQ(s.avvisi.size(), 1u);
    EXPECT_TRUE(s.avvisi[0].startsWith("disponibile insufficiente su"))
        << s.avvisi[0].toStdString();
    EXPECT_DOUBLE_EQ(archivio_->carica()["conti"]["snai"]["disponibile"].get<double>(), 100.0);
    EXPECT_EQ(cambiati.count(), 1);
    p.spin_importo()->setValue(75.0);
    p.btn_prelievo()->click();
    EXPECT_EQ(riga(p.tabella(), 0), (QStringList{"25.00", "0.00", "25.00"}));
    const Documento movimenti = archivio_->carica()["movimenti"];
    ASSERT_EQ(movimenti.size(), 2u);
    EXPECT_EQ(movimenti[1]["tipo"], "prelievo");
    EXPECT_EQ(movimenti[1]["note"], "manuale da Conti");

    // Delete warns about the 25.00 left; No keeps it, Yes removes it.
    p.tabella()->selectRow(0);
    s.si = false;
    p.btn_elimina()->click();
    ASSERT_EQ(s.domande.size(), 1u);
    EXPECT_EQ(s.domande[0], "Eliminare SNAI dalla lista Conti?\n\nDisponibile attuale: 25.00 € "
                            "(verra' perso dal registro conti).");
    EXPECT_EQ(p.tabella()->rowCount(), 1);
    s.si = true;
    p.btn_elimina()->click();
    EXPECT_EQ(p.tabella()->rowCount(), 0);
    EXPECT_FALSE(archivio_->carica()["conti"].contains("snai"));
}

TEST_F(PannelloContiTest, ConStakeImpegnatoNonEliminaEIlBookSiSceglieDallaRiga) {
    archivio_->aggiornamento_bloccato([](Documento& d) {
        segna_giocata(d, {test::surebet_prova(), "1", "bookraro", 2.0, 10.0});
    });
    Scatole s;
    PannelloConti p(*archivio_, nullptr, s.messaggi());
    ASSERT_EQ(p.tabella()->rowCount(), 1);
    EXPECT_EQ(riga(p.tabella(), 0), (QStringList{"-10.00", "10.00", "0.00"}));
    p.tabella()->selectRow(0);
    EXPECT_EQ(p._book_selezionato(), "bookraro"); // added to the choice with its key
    p.btn_elimina()->click();
    EXPECT_EQ(s.domande.size(), 1u);
    ASSERT_EQ(s.avvisi.size(), 1u);
    EXPECT_TRUE(s.avvisi[0].startsWith("non posso eliminare")) << s.avvisi[0].toStdString();
    EXPECT_TRUE(archivio_->carica()["conti"].contains("bookraro"));
}

TEST_F(PannelloContiTest, UnDepositoNonPerdeLaGiocataSegnataNelFrattempo) {
    Scatole s;
    FinestraConti f(*archivio_, nullptr, s.messaggi());
    EXPECT_EQ(f.windowTitle(), "Portafoglio — Conti bookmaker");
    PannelloConti* p = f.pannello();
    // The board marks a bet after the table was filled.
    archivio_->aggiornamento_bloccato([](Documento& d) {
        segna_giocata(d, {test::surebet_prova(), "1", "snai", 2.1, 30.0});
    });
    p->combo_book()->setCurrentIndex(p->combo_book()->findData("snai"));
    p->btn_deposito()->click();
    const Documento d = archivio_->carica();
    EXPECT_EQ(d["sessioni"].size(), 1u);
    EXPECT_DOUBLE_EQ(d["conti"]["snai"]["disponibile"].get<double>(), 70.0);
    EXPECT_EQ(riga(p->tabella(), 0), (QStringList{"70.00", "30.00", "100.00"}));
}

TEST_F(PannelloContiTest, LaRigaEvidenziataELaCasellaDelBookSonoSempreLoStesso) {
    archivio_->aggiornamento_bloccato([](Documento& d) {
        regola_disponibile(d, "snai", 10.0, "", "deposito");
        regola_disponibile(d, "sisal", 20.0, "", "deposito");
    });
    Scatole s;
    PannelloConti p(*archivio_, nullptr, s.messaggi());
    ASSERT_EQ(p.tabella()->rowCount(), 2);
    const auto evidenziato = [&] {
        const auto righe = p.tabella()->selectionModel()->selectedRows();
        return righe.size() == 1
                   ? p.tabella()->item(righe[0].row(), 0)->data(Qt::UserRole).toString()
                   : QString::number(righe.size());
    };
    p.combo_book()->setCurrentIndex(p.combo_book()->findData("sisal"));
    EXPECT_EQ(evidenziato(), "sisal");
    p.ricarica();
    EXPECT_EQ(evidenziato(), "sisal");
    EXPECT_EQ(p.combo_book()->currentData().toString(), "sisal");
    // A bookmaker with no account: no row stays highlighted behind it.
    p.combo_book()->setCurrentIndex(p.combo_book()->findData("eurobet"));
    EXPECT_EQ(evidenziato(), "0");

    // "Elimina" acts on the one shown.
    p.tabella()->selectRow(0);
    const QString mostrato = p.combo_book()->currentData().toString();
    EXPECT_EQ(evidenziato(), mostrato);
    p.btn_elimina()->click();
    ASSERT_EQ(s.domande.size(), 1u);
    EXPECT_FALSE(archivio_->carica()["conti"].contains(mostrato.toStdString()));
    EXPECT_EQ(archivio_->carica()["conti"].size(), 1u);
}

TEST_F(PannelloContiTest, StatoMassimoNotaETrasferimentoEntrambiONessuno) {
    Scatole s;
    PannelloConti p(*archivio_, nullptr, s.messaggi());
    p.combo_book()->setCurrentIndex(p.combo_book()->findData("snai"));
    p.btn_deposito()->click();
    p.combo_stato()->setCurrentIndex(p.combo_stato()->findData("limitato"));
    p.spin_massimo()->setValue(40.0);
    p.edit_nota()->setText("limita dopo due vincite");
    p.btn_salva_conto()->click();
    const Documento conto = archivio_->carica()["conti"]["snai"];
    EXPECT_EQ(conto["stato"], "limitato");
    EXPECT_EQ(conto["puntata_massima"], 40.0);
    EXPECT_EQ(conto["note"], "limita dopo due vincite");
    EXPECT_EQ(p.tabella()->item(0, 5)->text(), "Limitato · max 40.00");
    // Choosing the bookmaker again shows what its account holds.
    p.combo_book()->setCurrentIndex(p.combo_book()->findData("sisal"));
    EXPECT_EQ(p.combo_stato()->currentData().toString(), "attivo");
    p.combo_book()->setCurrentIndex(p.combo_book()->findData("snai"));
    EXPECT_EQ(p.spin_massimo()->value(), 40.0);
    EXPECT_EQ(p.edit_nota()->text(), "limita dopo due vincite");

    p.combo_verso()->setCurrentIndex(p.combo_verso()->findData("sisal"));
    p.spin_importo()->setValue(30.0);
    // A save that fails half-way through: neither movement reaches the file.
    const std::string prima = leggi(percorso_);
    struct rlimit limite {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limite), 0);
    const auto segnale = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit piccolo = limite;
    piccolo.rlim_cur = prima.size() / 2;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &piccolo), 0);
    p.btn_trasferisci()->click();
    ::setrlimit(RLIMIT_FSIZE, &limite);
    std::signal(SIGXFSZ, segnale);
    ASSERT_EQ(s.avvisi.size(), 1u);
    EXPECT_EQ(leggi(percorso_), prima);

    p.btn_trasferisci()->click();
    const Documento d = archivio_->carica();
    EXPECT_EQ(d["conti"]["snai"]["disponibile"], 70.0);
    EXPECT_EQ(d["conti"]["sisal"]["disponibile"], 30.0);
    ASSERT_EQ(d["movimenti"].size(), 3u);
    EXPECT_EQ(d["movimenti"][1]["riferimento"], d["movimenti"][2]["riferimento"]);
    EXPECT_EQ(d["movimenti"][1]["note"], "trasferimento verso Sisal");
}
