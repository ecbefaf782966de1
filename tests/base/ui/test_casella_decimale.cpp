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
    casella.interpretText();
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
        {3, {}, "1,72", 1.72},                            // "Quota reale": not 172
        {3, {}, "1.72", 1.72},   {2, " €", "40,5", 40.5}, // "Stake reale": not 405
        {2, " €", "40.5", 40.5}, {2, {}, "0,07", 0.07},
        {2, {}, "1,234", 1.23}, // a third decimal is refused, not shifted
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
