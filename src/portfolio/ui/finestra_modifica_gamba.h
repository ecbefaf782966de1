#pragma once

#include "portfolio/documento.h"
#include "portfolio/ui/messaggi_portafoglio.h"

#include <string>

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;

namespace quillmere::portfolio {

class Archivio;

// "{esito} @ {label}", then stake and odds, then the settled outcome of the leg.
std::string _etichetta_gamba_modifica(const Documento& gamba);

// Corrects the bookmaker, odds and stake of a placed leg, or removes it; each a locked update.
class FinestraModificaGamba final : public QDialog {
    Q_OBJECT
public:
    FinestraModificaGamba(Archivio& archivio, Documento sessione, QWidget* parent = nullptr,
                          MessaggiPortafoglio messaggi = {});

    QComboBox* combo_gamba() const { return combo_gamba_; }
    QComboBox* combo_book() const { return combo_book_; }
    QDoubleSpinBox* spin_quota() const { return spin_quota_; }
    QDoubleSpinBox* spin_stake() const { return spin_stake_; }
    QPushButton* btn_rimuovi() const { return btn_rimuovi_; }
    QPushButton* btn_salva() const { return btn_salva_; }

    void salva_correzione();
    void rimuovi();

private:
    void _aggiorna_campi();
    const Documento* gamba_scelta() const;

    Archivio& archivio_;
    Documento sessione_;
    MessaggiPortafoglio messaggi_;
    bool liquidata_;
    QComboBox* combo_gamba_;
    QComboBox* combo_book_;
    QDoubleSpinBox* spin_quota_;
    QDoubleSpinBox* spin_stake_;
    QPushButton* btn_rimuovi_;
    QPushButton* btn_salva_ = nullptr;
};

} // namespace quillmere::portfolio
