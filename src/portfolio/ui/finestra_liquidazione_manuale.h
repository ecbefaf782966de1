#pragma once

#include "portfolio/documento.h"
#include "portfolio/sessioni.h"

#include <vector>

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace quillmere::portfolio {

// The result of a session typed by hand: a score, or winning and refunded outcomes ticked.
class FinestraLiquidazioneManuale final : public QDialog {
    Q_OBJECT
public:
    explicit FinestraLiquidazioneManuale(Documento sessione, QWidget* parent = nullptr);

    int home_goals() const;
    int away_goals() const;
    // The score decides the outcomes or the user set it: false for a settlement by ticked
    // boxes alone, whose untouched 0-0 is no score.
    bool punteggio_dato() const;
    QString note() const;
    InsiemeEsiti esiti_vincenti() const;
    InsiemeEsiti esiti_rimborsati() const;

    QSpinBox* spin_casa() const { return spin_casa_; }
    QSpinBox* spin_trasferta() const { return spin_trasferta_; }
    QLineEdit* edit_note() const { return edit_note_; }
    // The outcome box of each leg with an outcome, and its void box (nullptr when not placed).
    struct RigaEsito {
        std::string esito;
        QCheckBox* vincente;
        QCheckBox* rimborsata;
    };
    const std::vector<RigaEsito>& righe() const { return righe_; }

private:
    Documento sessione_;
    QSpinBox* spin_casa_;
    QSpinBox* spin_trasferta_;
    QLineEdit* edit_note_;
    std::vector<RigaEsito> righe_;
    bool punteggio_toccato_ = false;
};

} // namespace quillmere::portfolio
