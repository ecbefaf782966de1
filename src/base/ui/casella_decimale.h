#pragma once

#include <QDoubleSpinBox>

namespace quillmere::base {

// A number box that reads "," and "." alike as the decimal separator, whatever the system
// locale; it shows its value as QDoubleSpinBox does.
class CasellaDecimale final : public QDoubleSpinBox {
    Q_OBJECT

public:
    explicit CasellaDecimale(QWidget* genitore = nullptr);

    double valueFromText(const QString& testo) const override;
    QValidator::State validate(QString& testo, int& posizione) const override;

private:
    QString senza_contorno(const QString& testo) const;
};

} // namespace quillmere::base
