#include "portfolio/ui/finestra_segna_giocata.h"
#include "support/cartella_portafoglio_test.h"
#include "support/surebet_prova.h"

#include <QDoubleSpinBox>
#include <QLabel>

using namespace quillmere::portfolio;
namespace test = quillmere::test;

namespace {

// Leg "1" is on snai and leg "2" on sisal. The match and market names in the expected title come
// from the helper's defaults.
Documento surebet() {
    return test::surebet_prova({.gambe = {{"1", "snai", 2.1}, {"2", "sisal", 2.05}}});
}

// Answers the balance question and records every box shown.
struct Risposte {
    // Read when the question is put, not when callback() is called, so a test may change it
    // between dialogs.
    bool si = true;
    std::vector<QString> domande;
    std::vector<QString> avvisi;

    // Both lambdas capture this, so the Risposte object must outlive the dialogs that hold them.
    RisposteSegnaGiocata callback() {
        return {[this](QWidget*, const QString& titolo, const QString& testo) {
                    EXPECT_EQ(titolo, QStringLiteral("Segna giocata"));
                    domande.push_back(testo);
                    return si;
                },
                [this](QWidget*, const QString&, const QString& testo) {
                    avvisi.push_back(testo);
                }};
    }
};

// Walks the legs of every session, so it gives 0 when there are no sessions and also sees legs
// added to a session that already exists.
std::size_t piazzate(const Documento& d) {
    std::size_t n = 0;
    for (const auto& s : d["sessioni"]) {
        for (const auto& g : s["gambe"]) {
            n += g["stato"] == "piazzata" ? 1 : 0;
        }
    }
    return n;
}

} // namespace

class FinestraSegnaGiocataTest : public CartellaPortafoglioTest {
protected:
    void deposita(const char* book, double importo) {
        archivio_->aggiornamento_bloccato(
            [&](Documento& d) { regola_disponibile(d, book, importo, "", "deposito"); });
    }
};

TEST_F(FinestraSegnaGiocataTest, AspettoIniziale) {
    deposita("snai", 80.0);
    FinestraSegnaGiocata f(*archivio_, surebet(), "1", "snai", std::nullopt, std::nullopt);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Segna giocata"));
    EXPECT_EQ(f.spin_quota()->value(), 1.01);
    EXPECT_EQ(f.spin_quota()->decimals(), 3);
    EXPECT_EQ(f.spin_stake()->value(), 1.0);
    EXPECT_EQ(f.spin_stake()->decimals(), 2);
    EXPECT_EQ(f.lbl_titolo()->text(),
              QStringLiteral("<b>Alfa - Beta</b><br>Testa a testa — [1] SNAI"));
    EXPECT_EQ(f.lbl_disponibile()->text(),
              QStringLiteral("Disponibile su SNAI: <b>80.00 €</b> (impegnato 0.00 €)"));

    // A message without a match, a key not in the bookmaker list, markup in the fields.
    FinestraSegnaGiocata g(*archivio_, Documento{{"mercato", "<i>1X2</i>"}}, "X", "bookignoto", 2.5,
                           10.0);
    EXPECT_EQ(g.lbl_titolo()->text(),
              QStringLiteral("<b>?</b><br>&lt;i&gt;1X2&lt;/i&gt; — [X] bookignoto"));
    EXPECT_EQ(g.spin_quota()->value(), 2.5);
    EXPECT_EQ(g.lbl_disponibile()->text(),
              QStringLiteral("Disponibile su bookignoto: <b>0.00 €</b> (impegnato 0.00 €)"));
    EXPECT_EQ(archivio_->carica()["conti"].count("bookignoto"), 0u);
}

TEST_F(FinestraSegnaGiocataTest, SaldoUgualeRegistraSenzaDomandaUnCentesimoInPiuChiede) {
    deposita("snai", 50.0);
    Risposte r;
    {
        FinestraSegnaGiocata f(*archivio_, surebet(), "1", "snai", 2.1, 50.0, nullptr,
                               r.callback());
        f.salva();
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(r.domande.empty());
    Documento d = archivio_->carica();
    EXPECT_EQ(piazzate(d), 1u);
    EXPECT_DOUBLE_EQ(d["conti"]["snai"]["disponibile"].get<double>(), 0.0);

    deposita("sisal", 50.0);
    r.si = false;
    FinestraSegnaGiocata f(*archivio_, surebet(), "2", "sisal", 2.05, 50.01, nullptr, r.callback());
    f.salva();
    ASSERT_EQ(r.domande.size(), 1u);
    EXPECT_EQ(r.domande[0],
              QStringLiteral("Disponibile su Sisal: 50.00 € (ne servono 50.01 €).\n\nIl saldo non "
                             "e' impostato o non basta: registrare la giocata comunque?\n(il "
                             "disponibile potra' risultare negativo finche' non fai un deposito "
                             "in Conti)"));
    // No: the dialog stays open and nothing is recorded.
    EXPECT_NE(f.result(), QDialog::Accepted);
    d = archivio_->carica();
    EXPECT_EQ(piazzate(d), 1u);
    EXPECT_DOUBLE_EQ(d["conti"]["sisal"]["disponibile"].get<double>(), 50.0);
}

TEST_F(FinestraSegnaGiocataTest, SenzaContoChiedeSempreECreaUnContoNegativo) {
    Risposte r;
    FinestraSegnaGiocata f(*archivio_, surebet(), "1", "bookignoto", 2.1, 20.0, nullptr,
                           r.callback());
    f.spin_quota()->setValue(2.08);
    f.salva();
    EXPECT_EQ(r.domande.size(), 1u);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    const Documento d = archivio_->carica();
    EXPECT_DOUBLE_EQ(d["conti"]["bookignoto"]["disponibile"].get<double>(), -20.0);
    const auto& gamba = d["sessioni"][0]["gambe"][0];
    EXPECT_EQ(gamba["stato"], "piazzata");
    EXPECT_DOUBLE_EQ(gamba["quota_giocata"].get<double>(), 2.08);
    EXPECT_DOUBLE_EQ(gamba["quota_alert"].get<double>(), 2.08);
}

TEST_F(FinestraSegnaGiocataTest, UnaModificaFattaNelFrattempoRestaEIlSaldoEQuelloDelSalvataggio) {
    deposita("snai", 10.0);
    Risposte r;
    FinestraSegnaGiocata f(*archivio_, surebet(), "1", "snai", 2.1, 30.0, nullptr, r.callback());
    // Another window deposits while the dialog is open: the check uses the new balance and
    // the deposit survives the save.
    deposita("snai", 25.0);
    deposita("sisal", 5.0);
    f.salva();
    EXPECT_TRUE(r.domande.empty());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    const Documento d = archivio_->carica();
    EXPECT_DOUBLE_EQ(d["conti"]["snai"]["disponibile"].get<double>(), 5.0);
    EXPECT_DOUBLE_EQ(d["conti"]["sisal"]["disponibile"].get<double>(), 5.0);
}

TEST_F(FinestraSegnaGiocataTest, UnRifiutoVieneMostratoENonSalvaNulla) {
    Risposte r;
    // An empty bookmaker cannot be given an account: the refusal is shown as it is.
    FinestraSegnaGiocata f(*archivio_, surebet(), "1", "", 2.1, 1.0, nullptr, r.callback());
    f.salva();
    ASSERT_EQ(r.avvisi.size(), 1u);
    EXPECT_EQ(r.avvisi[0], QStringLiteral("bookmaker vuoto"));
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_EQ(piazzate(archivio_->carica()), 0u);
}
