#pragma once

#include "portfolio/ui/messaggi_portafoglio.h"

#include <nlohmann/json.hpp>
#include <string>

#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QTableWidget;

namespace quillmere::portfolio {

class Archivio;

// The bookmaker accounts with their free, committed and book balances; deposits, withdrawals
// and deletions, each one locked update of the current portfolio file.
class PannelloConti final : public QWidget {
    Q_OBJECT
public:
    explicit PannelloConti(Archivio& archivio, QWidget* parent = nullptr,
                           MessaggiPortafoglio messaggi = {});

    bool is_dirty() const { return false; }
    bool salva() { return true; }
    void discard() { ricarica(); }
    void ricarica() { _ricarica(); }
    // The configuration whose exchange commissions the table shows (none: the column is 0).
    void imposta_config(const nlohmann::ordered_json* config) {
        config_ = config;
        _ricarica();
    }

    QTableWidget* tabella() const { return tabella_; }
    QComboBox* combo_book() const { return combo_book_; }
    QDoubleSpinBox* spin_importo() const { return spin_importo_; }
    QPushButton* btn_deposito() const { return btn_deposito_; }
    QPushButton* btn_prelievo() const { return btn_prelievo_; }
    QPushButton* btn_elimina() const { return btn_elimina_; }

    // The key of the chosen bookmaker, or empty.
    std::string _book_selezionato() const;

Q_SIGNALS:
    void dati_cambiati();

private:
    void costruisci();
    void _ricarica();
    void _sync_combo_da_tabella();
    void seleziona_riga_del_book();
    void _movimento(int segno);
    void _elimina_conto();
    void seleziona_book(const std::string& chiave);

    Archivio& archivio_;
    MessaggiPortafoglio messaggi_;
    const nlohmann::ordered_json* config_ = nullptr;
    QTableWidget* tabella_ = nullptr;
    QComboBox* combo_book_ = nullptr;
    QDoubleSpinBox* spin_importo_ = nullptr;
    QPushButton* btn_deposito_ = nullptr;
    QPushButton* btn_prelievo_ = nullptr;
    QPushButton* btn_elimina_ = nullptr;
};

} // namespace quillmere::portfolio
