#include "base/ui/casella_decimale.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QLocale>
#include <QTest>

using quillmere::base::CasellaDecimale;

namespace {

// Types `testo` into an emptied box and commits it as Enter would.
double digita(CasellaDecimale& casella, const QString& testo) {
    casella.selectAll();
    QTest::keyClicks(&casella, testo);
    QTest::keyClick(&casella, Qt::Key_Return);
    return casella.value();
}

} // namespace

TEST(CasellaDecimale, VirgolaEPuntoConLaLocaleC) {
    const QLocale prima;
    QLocale::setDefault(QLocale::c());
    struct Caso {
        int decimali;
        QString suffisso;
        QString testo;
        double atteso;
    };
    const std::vector<Caso> casi = {
        {3, {}, "1,72", 1.72},                                   // "Quota reale": not 172
        {3, {}, "1.72", 1.72},          {2, " €", "40,5", 40.5}, // "Stake reale": not 405
        {2, " €", "40.5", 40.5},        {2, {}, "0,07", 0.07},
        {2, {}, "1,234", 1.0}, // a third decimal is refused, not shifted nor cut
        {2, " €", "1.250,40", 1250.40}, {2, {}, "1 250,40", 1250.40},
        {2, {}, "1250.40", 1250.40},    {3, {}, "1.250", 1.25},
    };
    for (const auto& c : casi) {
        CasellaDecimale casella;
        casella.setRange(0.01, 100000.0);
        casella.setDecimals(c.decimali);
        casella.setSuffix(c.suffisso);
        casella.setValue(1.0);
        EXPECT_DOUBLE_EQ(digita(casella, c.testo), c.atteso) << c.testo.toStdString();
    }
    // The display is QDoubleSpinBox's own.
    CasellaDecimale casella;
    casella.setDecimals(2);
    casella.setValue(40.5);
    EXPECT_EQ(casella.text(), "40.50");
    QLocale::setDefault(prima);
}

TEST(CasellaDecimale, ImportoAmbiguoRifiutatoConUnAvviso) {
    for (const QString testo : {"1.250", "1,250"}) {
        CasellaDecimale casella;
        casella.setRange(0.0, 100000.0);
        casella.setDecimals(2);
        casella.setValue(20.0);
        // "1.25" on the way is a whole amount: the box must not settle on it.
        EXPECT_DOUBLE_EQ(digita(casella, testo), 20.0) << testo.toStdString();
        EXPECT_EQ(casella.avviso(), "Importo ambiguo: usa la virgola per i decimali");
        EXPECT_DOUBLE_EQ(digita(casella, "1.250,40"), 1250.40);
        EXPECT_TRUE(casella.avviso().isEmpty());
    }
}

TEST(CasellaDecimale, VirgolaEPuntoConLaLocaleItaliana) {
    const QLocale prima;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    for (const auto& [testo, atteso] : std::vector<std::pair<QString, double>>{
             {"40.5", 40.5}, {"40,5", 40.5}, {"1.250,40", 1250.40}, {"1250.40", 1250.40}}) {
        CasellaDecimale casella;
        casella.setRange(0.0, 100000.0);
        casella.setDecimals(2);
        casella.setValue(1.0);
        EXPECT_DOUBLE_EQ(digita(casella, testo), atteso) << testo.toStdString();
    }
    QLocale::setDefault(prima);
}
