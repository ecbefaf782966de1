#include "base/testi_importi.h"
#include "portfolio/ui/campi_periodo.h"
#include "portfolio/ui/grafico_barre.h"
#include "portfolio/ui/modello_movimenti.h"
#include "portfolio/ui/modello_voci_statistiche.h"
#include "portfolio/ui/pannello_movimenti.h"
#include "portfolio/ui/pannello_statistiche.h"
#include "support/cartella_portafoglio_test.h"
#include "support/portafoglio_generato.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QSignalSpy>
#include <QTableView>

using namespace quillmere::portfolio;

namespace {

void periodo(CampiPeriodo* p, QDate da, QDate a) {
    p->data_da()->setDate(da);
    p->data_a()->setDate(a);
}

} // namespace

class PannelliStatisticheTest : public CartellaPortafoglioTest {
protected:
    void SetUp() override {
        CartellaPortafoglioTest::SetUp();
        documento = quillmere::test::genera_portafoglio(8).documento;
        archivio_->salva(documento);
    }
    Documento documento;
    nlohmann::ordered_json config = {{"tema_ui", "notte"}};
};

// The view shows the library's figures of the period: the same numbers as the command line.
TEST_F(PannelliStatisticheTest, CifreEBarreDelPeriodo) {
    PannelloStatistiche p(*archivio_, config);
    EXPECT_LE(p.minimumSizeHint().width(), 420);
    periodo(p.periodo(), QDate(2026, 1, 1), QDate(2026, 3, 31));
    const Documento j = json_statistiche(
        statistiche_periodo(documento, p.periodo()->inizio(), p.periodo()->fine()), documento);
    EXPECT_EQ(p.valore("Sessioni liquidate")->text().toInt(), j["sessioni_liquidate"].get<int>());
    EXPECT_EQ(p.valore("Volume")->text().toStdString(),
              quillmere::testo_euro(j["volume"].get<double>()));
    EXPECT_TRUE(p.valore("P&L realizzato")->text().endsWith(" €"));
    EXPECT_EQ(p.valore("Sessioni aperte")->text().toInt(), j["aperte"].get<int>());
    EXPECT_TRUE(p.valore("CLV medio")->text().endsWith("%"));

    const auto& mesi = p.grafico_mesi()->valori();
    ASSERT_EQ(mesi.size(), 3u);
    EXPECT_EQ(mesi[0].first, "2026-01");
    EXPECT_DOUBLE_EQ(mesi[2].second, j["per_mese"]["2026-03"]["pnl"].get<double>());
    double somma = 0.0;
    for (const auto& [nome, v] : p.grafico_bookmaker()->valori()) {
        somma += v;
    }
    // Legs' P&L by bookmaker add up to the sessions' P&L.
    EXPECT_NEAR(somma, j["pnl"].get<double>(), 0.005);

    ModelloVociStatistiche* book = p.modello("Bookmaker");
    ASSERT_EQ(book->rowCount(), static_cast<int>(j["per_bookmaker"].size()));
    EXPECT_EQ(book->columnCount(), 7);
    EXPECT_EQ(book->headerData(6, Qt::Horizontal, Qt::DisplayRole), "CLV");
    EXPECT_EQ(p.modello("Mese")->rowCount(), 3);
    EXPECT_EQ(p.modello("Mese")->columnCount(), 5);

    // A period with nothing settled: dashes, no bars.
    periodo(p.periodo(), QDate(2020, 1, 1), QDate(2020, 1, 2));
    EXPECT_EQ(p.valore("Yield")->text(), "—");
    EXPECT_EQ(p.valore("Profitto atteso")->text(), "—");
    EXPECT_TRUE(p.grafico_mesi()->valori().empty());
}

// The statement: every movement of the period, filtered by kind and bookmaker, with the
// running balance; a movement of a session asks to open it.
TEST_F(PannelliStatisticheTest, MovimentiFiltratiConSaldoEApertura) {
    PannelloMovimenti p(*archivio_, config);
    EXPECT_LE(p.minimumSizeHint().width(), 420);
    ModelloMovimenti* m = p.modello();
    ASSERT_EQ(m->rowCount(), static_cast<int>(documento["movimenti"].size()));
    const int snai = p.filtro_bookmaker()->findData(QStringLiteral("snai"));
    ASSERT_GE(snai, 0);
    p.filtro_bookmaker()->setCurrentIndex(snai);
    const int vincite = p.filtro_tipo()->findData(QStringLiteral("vincita"));
    ASSERT_GE(vincite, 0);
    p.filtro_tipo()->setCurrentIndex(vincite);
    ASSERT_GT(m->rowCount(), 0);
    for (int r = 0; r < m->rowCount(); ++r) {
        EXPECT_EQ(m->movimento(r)["bookmaker"], "snai");
        EXPECT_EQ(m->index(r, ModelloMovimenti::TIPO).data().toString(), "Vincita");
    }
    p.filtro_tipo()->setCurrentIndex(0);
    // The last snai row ends on the account's balance.
    const QString ultimo = m->index(m->rowCount() - 1, ModelloMovimenti::SALDO).data().toString();
    EXPECT_EQ(ultimo.toStdString(),
              quillmere::testo_cifra(documento["conti"]["snai"]["disponibile"].get<double>()));

    QSignalSpy apri(&p, &PannelloMovimenti::apri_sessione);
    int riga_sessione = -1;
    for (int r = 0; r < m->rowCount() && riga_sessione < 0; ++r) {
        if (m->movimento(r)["sessione_id"].is_string()) {
            riga_sessione = r;
        }
    }
    ASSERT_GE(riga_sessione, 0);
    p.apri_riga(riga_sessione);
    ASSERT_EQ(apri.count(), 1);
    EXPECT_EQ(apri.at(0).at(0).toString().toStdString(),
              m->movimento(riga_sessione)["sessione_id"].get<std::string>());
    // The deposits at the start have no session: nothing to open.
    p.filtro_tipo()->setCurrentIndex(p.filtro_tipo()->findData(QStringLiteral("deposito")));
    p.apri_riga(0);
    EXPECT_EQ(apri.count(), 1);
    // Movements are written today: a past period is empty.
    periodo(p.periodo(), QDate(2020, 1, 1), QDate(2020, 1, 2));
    EXPECT_EQ(m->rowCount(), 0);
}
