#pragma once

#include "portfolio/documento.h"
#include "portfolio/ui/messaggi_portafoglio.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QVBoxLayout;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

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
    QComboBox* combo_stato() const { return combo_stato_; }
    QDoubleSpinBox* spin_massimo() const { return spin_massimo_; }
    QLineEdit* edit_nota() const { return edit_nota_; }
    QPushButton* btn_salva_conto() const { return btn_salva_conto_; }
    QComboBox* combo_verso() const { return combo_verso_; }
    QPushButton* btn_trasferisci() const { return btn_trasferisci_; }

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
    void salva_conto();
    void _trasferisci();
    void costruisci_dettagli(QVBoxLayout* layout);
    // Fills status, maximum and note from the chosen bookmaker's account.
    void mostra_dettagli();
    QTableWidgetItem* cella_stato(const Documento& documento, const std::string& chiave) const;
    // Runs one locked update; a refusal or a failed save is shown and nothing changes.
    bool aggiorna(const std::function<void(Documento&)>& modifica);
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
    QComboBox* combo_stato_ = nullptr;
    QDoubleSpinBox* spin_massimo_ = nullptr;
    QLineEdit* edit_nota_ = nullptr;
    QPushButton* btn_salva_conto_ = nullptr;
    QComboBox* combo_verso_ = nullptr;
    QPushButton* btn_trasferisci_ = nullptr;
};

} // namespace quillmere::portfolio
