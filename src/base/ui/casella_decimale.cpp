#include "base/ui/casella_decimale.h"

#include "base/numeri.h"

#include <QLineEdit>
#include <QToolTip>

namespace quillmere::base {

namespace {

const char* const AVVISO_AMBIGUO = "Importo ambiguo: usa la virgola per i decimali";

} // namespace

CasellaDecimale::CasellaDecimale(QWidget* genitore)
    : QDoubleSpinBox(genitore) {
    // textEdited comes before the box turns the text into a value: the value then is the one
    // the typing started from.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (!in_modifica_) {
            in_modifica_ = true;
            valore_prima_ = value();
            avviso_.clear();
        }
    });
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { in_modifica_ = false; });
}

QString CasellaDecimale::senza_contorno(const QString& testo) const {
    QString t = testo.trimmed();
    if (!prefix().isEmpty() && t.startsWith(prefix())) {
        t.remove(0, prefix().size());
    }
    if (!suffix().isEmpty() && t.endsWith(suffix())) {
        t.chop(suffix().size());
    }
    return t.trimmed();
}

double CasellaDecimale::valueFromText(const QString& testo) const {
    const auto v = leggi_importo(senza_contorno(testo).toStdString(), decimals()).valore;
    return v ? *v : QDoubleSpinBox::valueFromText(testo);
}

bool CasellaDecimale::puo_diventare_importo(const QString& testo) const {
    for (const char* coda : {"0", "00", "000"}) {
        const auto l = leggi_importo((testo + QLatin1String(coda)).toStdString(), decimals());
        if (l.valore || l.ambiguo) {
            return true;
        }
    }
    return false;
}

QValidator::State CasellaDecimale::validate(QString& testo, int& posizione) const {
    Q_UNUSED(posizione);
    const QString t = senza_contorno(testo);
    if (t.isEmpty() || t == QStringLiteral("-") || t == QStringLiteral("+")) {
        return QValidator::Intermediate;
    }
    const auto lettura = leggi_importo(t.toStdString(), decimals());
    if (lettura.ambiguo) {
        return QValidator::Intermediate;
    }
    if (!lettura.valore) {
        return puo_diventare_importo(t) ? QValidator::Intermediate : QValidator::Invalid;
    }
    const double v = *lettura.valore;
    if (v < minimum() || v > maximum()) {
        // Typing may still reach the range (e.g. "1" on the way to "1.5" with a minimum of 1.01).
        return v > maximum() && v >= 0.0 ? QValidator::Invalid : QValidator::Intermediate;
    }
    return QValidator::Acceptable;
}

void CasellaDecimale::fixup(QString& testo) const {
    if (!leggi_importo(senza_contorno(testo).toStdString(), decimals()).ambiguo) {
        QDoubleSpinBox::fixup(testo);
        return;
    }
    // Back to the value the typing started from, not the one a shorter text gave on the way.
    const double prima = in_modifica_ ? valore_prima_ : value();
    testo = prefix() + textFromValue(prima) + suffix();
    avviso_ = QString::fromUtf8(AVVISO_AMBIGUO);
    QToolTip::showText(mapToGlobal(rect().bottomLeft()), avviso_);
}

} // namespace quillmere::base
