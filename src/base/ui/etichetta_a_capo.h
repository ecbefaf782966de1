#pragma once

#include <QLabel>

namespace quillmere::base {

// A label that asks for one line and, when its row is short of room, goes on more lines down
// to its longest word, so that it never sets a wide minimum for its window.
class EtichettaACapo final : public QLabel {
    Q_OBJECT

public:
    explicit EtichettaACapo(const QString& testo, QWidget* genitore = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace quillmere::base
