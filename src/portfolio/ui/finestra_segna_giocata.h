#pragma once

#include "portfolio/documento.h"
#include "portfolio/registro/testi_registro.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <QDialog>
#include <QString>

class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace quillmere::portfolio {

class Archivio;

// The boxes the dialog may ask; left empty, real message boxes are shown.
struct RisposteSegnaGiocata {
    // Yes/No question, Yes preselected; true for Yes.
    std::function<bool(QWidget* parent, const QString& titolo, const QString& testo)> conferma;
    std::function<void(QWidget* parent, const QString& titolo, const QString& testo)> avviso;
};

// The one window that records a leg as played: real odds and stake, the bookmaker's free
// balance, and on save the mark as one locked update of the portfolio file.
class FinestraSegnaGiocata final : public QDialog {
    Q_OBJECT
public:
    FinestraSegnaGiocata(Archivio& archivio, Documento surebet, std::string esito,
                         std::string bookmaker, std::optional<double> quota,
                         std::optional<double> stake, QWidget* parent = nullptr,
                         RisposteSegnaGiocata risposte = {});

    QDoubleSpinBox* spin_quota() const { return spin_quota_; }
    QDoubleSpinBox* spin_stake() const { return spin_stake_; }
    QLabel* lbl_titolo() const { return lbl_titolo_; }
    QLabel* lbl_disponibile() const { return lbl_disponibile_; }
    QPushButton* bottone_salva() const { return bottone_salva_; }
    QLabel* lbl_commissione() const { return lbl_commissione_; }

    // The bookmaker's exchange commission in percent: the leg records it and the dialog shows
    // what a win pays back net of it. 0 (the default) leaves the dialog as it always was.
    void imposta_commissione(double percentuale);

    const std::string& esito() const { return esito_; }
    const std::string& bookmaker() const { return bookmaker_; }

public Q_SLOTS:
    // Records the leg; accepts on success, otherwise the dialog stays open.
    void salva();

private:
    bool chiedi(const QString& testo);
    void aggiorna_commissione();
    void avvisa(const QString& testo);

    Archivio& archivio_;
    Documento surebet_;
    std::string esito_;
    std::string bookmaker_;
    RisposteSegnaGiocata risposte_;
    double commissione_ = 0.0;
    QLabel* lbl_titolo_;
    QDoubleSpinBox* spin_quota_;
    QDoubleSpinBox* spin_stake_;
    QLabel* lbl_disponibile_;
    QLabel* lbl_commissione_;
    QPushButton* bottone_salva_ = nullptr;
};

} // namespace quillmere::portfolio
