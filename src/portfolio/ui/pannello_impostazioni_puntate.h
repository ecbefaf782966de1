#pragma once

#include <functional>
#include <nlohmann/json.hpp>

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

namespace quillmere::portfolio {

// How stakes are suggested and handled: every change applies at once through a signal.
// Turning the stake protection off asks for confirmation first.
class PannelloImpostazioniPuntate final : public QWidget {
    Q_OBJECT
public:
    explicit PannelloImpostazioniPuntate(nlohmann::ordered_json& config, QWidget* parent = nullptr);

    void ricarica();
    void ricarica(nlohmann::ordered_json& config);

    // Asks whether to turn the protection off; a dialog by default, replaceable in tests.
    void set_conferma(std::function<bool(QWidget*)> conferma) { conferma_ = std::move(conferma); }

    QCheckBox* chk_preferisci_conti() const { return chk_preferisci_conti_; }
    QCheckBox* chk_protezione() const { return chk_protezione_; }
    QCheckBox* chk_chiedi_dopo_click() const { return chk_chiedi_dopo_click_; }
    QCheckBox* chk_copertura_scoperta() const { return chk_copertura_scoperta_; }
    QComboBox* combo_commissione() const { return combo_commissione_; }
    QDoubleSpinBox* spin_commissione() const { return spin_commissione_; }

Q_SIGNALS:
    void preferisci_conti_toggled(bool attivo);
    void protezione_puntate_toggled(bool attivo);
    void chiedi_dopo_click_toggled(bool attivo);
    void copertura_scoperta_toggled(bool attivo);
    // The exchange commission of a bookmaker, percent of the net winnings (0: none).
    void commissione_cambiata(const QString& bookmaker, double percentuale);

private:
    void _on_protezione_toggled(bool attivo);
    void mostra_commissione();

    nlohmann::ordered_json* config_;
    QCheckBox* chk_preferisci_conti_;
    QCheckBox* chk_protezione_;
    QCheckBox* chk_chiedi_dopo_click_;
    QCheckBox* chk_copertura_scoperta_;
    QComboBox* combo_commissione_;
    QDoubleSpinBox* spin_commissione_;
    std::function<bool(QWidget*)> conferma_;
    bool guardia_ = false;
};

} // namespace quillmere::portfolio
