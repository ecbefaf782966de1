#pragma once

#include <QDoubleSpinBox>

namespace quillmere::base {

// A number box that reads "," and "." alike as the decimal separator, whatever the system
// locale, and thousands written as "1.250,40" or "1 250,40"; it shows its value as
// QDoubleSpinBox does. An ambiguous amount ("1.250" in a box of cents) is never taken for
// another one: the box keeps the value it had before the typing and says why.
class CasellaDecimale final : public QDoubleSpinBox {
    Q_OBJECT

public:
    explicit CasellaDecimale(QWidget* genitore = nullptr);

    double valueFromText(const QString& testo) const override;
    QValidator::State validate(QString& testo, int& posizione) const override;
    void fixup(QString& testo) const override;

    // The last refusal said to the user, empty from the next typing on.
    QString avviso() const { return avviso_; }

private:
    QString senza_contorno(const QString& testo) const;
    bool puo_diventare_importo(const QString& testo) const;

    double valore_prima_ = 0.0;
    bool in_modifica_ = false;
    // fixup is const in QAbstractSpinBox; the warning is what it leaves behind.
    mutable QString avviso_;
};

} // namespace quillmere::base
