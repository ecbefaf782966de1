#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quillmere::account {

// The progress of the automatic update: busy until a length is known, then bytes done of
// the total; "Annulla" rejects the dialog, which cancels the download.
class DialogAggiornamento final : public QDialog {
    Q_OBJECT

public:
    explicit DialogAggiornamento(QWidget* parent = nullptr);

    void mostra_progresso(qint64 fatto, qint64 totale);
    // The package is verified: nothing left to cancel.
    void fase_installazione();

    QLabel* etichetta() const { return etichetta_; }
    QProgressBar* barra() const { return barra_; }
    QPushButton* pulsante_annulla() const { return annulla_; }

private:
    QLabel* etichetta_ = nullptr;
    QProgressBar* barra_ = nullptr;
    QPushButton* annulla_ = nullptr;
};

} // namespace quillmere::account
