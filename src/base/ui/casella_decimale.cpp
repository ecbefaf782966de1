/*
 * A decimal spin box whose typed text, stripped of prefix and suffix, goes through leggi_decimale
 * both for validation and for the value, so the two agree on what a number is.
 */
#include "base/ui/casella_decimale.h"

#include "base/numeri.h"

namespace quillmere::base {

CasellaDecimale::CasellaDecimale(QWidget* genitore)
    : QDoubleSpinBox(genitore) {}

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
    const auto v = leggi_decimale(senza_contorno(testo).toStdString());
    return v ? *v : QDoubleSpinBox::valueFromText(testo);
}

QValidator::State CasellaDecimale::validate(QString& testo, int& posizione) const {
    Q_UNUSED(posizione);
    const QString t = senza_contorno(testo);
    if (t.isEmpty() || t == QStringLiteral("-") || t == QStringLiteral("+")) {
        return QValidator::Intermediate;
    }
    const auto v = leggi_decimale(t.toStdString());
    if (!v) {
        return QValidator::Invalid;
    }
    // The later of the two separators counts, or -1 when there is none; with two decimals "1,234"
    // has 5 - 1 - 1 = 3 digits after it and is refused.
    const qsizetype sep = std::max(t.indexOf(QLatin1Char(',')), t.indexOf(QLatin1Char('.')));
    if (sep >= 0 && t.size() - sep - 1 > decimals()) {
        return QValidator::Invalid;
    }
    // A negative value above the maximum stays Intermediate, since more digits lower it: "-1" on
    // the way to "-10" with a maximum of -5.
    if (*v < minimum() || *v > maximum()) {
        // Typing may still reach the range (e.g. "1" on the way to "1.5" with a minimum of 1.01).
        return *v > maximum() && *v >= 0.0 ? QValidator::Invalid : QValidator::Intermediate;
    }
    return QValidator::Acceptable;
}

} // namespace quillmere::base
