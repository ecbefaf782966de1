#pragma once

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace quillmere::portfolio {

// Notifications and what the board lists: every change applies at once through a signal.
class PannelloImpostazioniAlert final : public QWidget {
    Q_OBJECT
public:
    using Suoni = std::vector<std::pair<QString, QString>>; // (id, label)

    PannelloImpostazioniAlert(nlohmann::ordered_json& config, Suoni suoni,
                              QWidget* parent = nullptr);

    // Reloads the widgets from the configuration already held, without emitting any of the panel's
    // signals.
    void ricarica();
    void ricarica(nlohmann::ordered_json& config);

    const Suoni& suoni() const { return suoni_; }
    QCheckBox* chk_audio() const { return chk_audio_; }
    QComboBox* combo_suono() const { return combo_suono_; }
    QCheckBox* chk_browser() const { return chk_browser_; }
    QDoubleSpinBox* spin_soglia() const { return spin_soglia_; }
    QCheckBox* chk_niche() const { return chk_niche_; }
    QSpinBox* spin_freschezza() const { return spin_freschezza_; }
    QSpinBox* spin_evidenza() const { return spin_evidenza_; }
    QCheckBox* chk_inizio_vicino() const { return chk_inizio_vicino_; }
    QCheckBox* chk_conti_attivi() const { return chk_conti_attivi_; }
    QCheckBox* chk_notifica() const { return chk_notifica_; }
    // Without a system tray the switch cannot work: it is disabled and says why.
    void imposta_notifica_disponibile(bool disponibile);
    QSpinBox* spin_inizio_vicino() const { return spin_inizio_vicino_; }
    QSpinBox* spin_quote_vecchie() const { return spin_quote_vecchie_; }

Q_SIGNALS:
    void audio_toggled(bool attivo);
    void suono_selezionato(int indice);
    void browser_toggled(bool attivo);
    void soglia_cambiata(double soglia);
    void niche_toggled(bool attivo);
    void freschezza_cambiata(int minuti);
    void evidenza_cambiata(int secondi);
    void inizio_vicino_toggled(bool attivo);
    void conti_attivi_toggled(bool attivo);
    void notifica_desktop_toggled(bool attivo);
    void minuti_inizio_vicino_cambiati(int minuti);
    // "Nascondi quote più vecchie di N min"; 0 = off.
    void quote_vecchie_cambiate(int minuti);

private:
    nlohmann::ordered_json* config_;
    Suoni suoni_;
    QCheckBox* chk_audio_;
    QComboBox* combo_suono_;
    QCheckBox* chk_browser_;
    QDoubleSpinBox* spin_soglia_;
    QCheckBox* chk_niche_;
    QSpinBox* spin_freschezza_;
    QSpinBox* spin_evidenza_;
    QCheckBox* chk_inizio_vicino_;
    QCheckBox* chk_conti_attivi_;
    QSpinBox* spin_inizio_vicino_;
    QSpinBox* spin_quote_vecchie_;
    QCheckBox* chk_notifica_;
    void testo_inizio_vicino();
};

} // namespace quillmere::portfolio
