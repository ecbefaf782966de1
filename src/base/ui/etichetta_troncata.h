#pragma once

#include <QLabel>

namespace quillmere::base {

// A one-line label that ends its text with "…" when it does not fit. text() stays whole; the
// layout may make the label as narrow as it likes, so a long text never widens the window.
class EtichettaTroncata final : public QLabel {
    Q_OBJECT

public:
    explicit EtichettaTroncata(QWidget* genitore = nullptr);

    // What the label shows at its present width.
    QString testo_mostrato() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* evento) override;
};

} // namespace quillmere::base
