#pragma once

#include <functional>

#include <QString>

class QWidget;

namespace quillmere::portfolio {

// The message boxes a portfolio page may show; a field left empty shows the real box. Tests
// answer through these instead of racing a dialog.
struct MessaggiPortafoglio {
    // Yes/No question, No preselected; true for Yes.
    std::function<bool(QWidget* parent, const QString& titolo, const QString& testo)> conferma;
    std::function<void(QWidget* parent, const QString& titolo, const QString& testo)> informa;
    std::function<void(QWidget* parent, const QString& titolo, const QString& testo)> avvisa;

    bool chiedi(QWidget* parent, const QString& titolo, const QString& testo) const;
    void informazione(QWidget* parent, const QString& titolo, const QString& testo) const;
    void avviso(QWidget* parent, const QString& titolo, const QString& testo) const;
};

} // namespace quillmere::portfolio
