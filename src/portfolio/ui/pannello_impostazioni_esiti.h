#pragma once

#include <functional>
#include <nlohmann/json.hpp>

#include <QString>
#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;

namespace quillmere::portfolio {

// Display name of the Diretta result site in the source list and the guides.
inline constexpr const char* NOME_SITO_DIRETTA = "Diretta.it";

// Where automatic settlement looks for results. Unlike the other tabs it saves on request,
// so it is the only one that can hold unsaved changes.
class PannelloImpostazioniEsiti final : public QWidget {
    Q_OBJECT
public:
    using SalvaConfig = std::function<void(const nlohmann::ordered_json&)>;

    PannelloImpostazioniEsiti(nlohmann::ordered_json& config, SalvaConfig salva_config,
                              bool mostra_bottone = true, bool mostra_titolo = true,
                              QWidget* parent = nullptr);

    bool is_dirty() const;
    bool salva();
    void discard();
    void ricarica();
    void ricarica(nlohmann::ordered_json& config);

    QComboBox* combo_provider() const { return combo_provider_; }
    QLineEdit* edit_chiave() const { return edit_chiave_; }
    QDoubleSpinBox* spin_soglia() const { return spin_soglia_; }
    QPushButton* btn_salva() const { return btn_salva_; }

Q_SIGNALS:
    void config_salvata();
    void dirty_cambiato(bool dirty);

private:
    struct Valori {
        QString chiave;
        QString provider;
        double soglia = 0.78;
        bool operator==(const Valori&) const = default;
    };
    Valori correnti() const;
    void aggiorna_dirty();

    nlohmann::ordered_json* config_;
    SalvaConfig salva_config_;
    QComboBox* combo_provider_;
    QLineEdit* edit_chiave_;
    QDoubleSpinBox* spin_soglia_;
    QPushButton* btn_salva_ = nullptr;
    Valori snapshot_;
    bool dirty_ = false;
};

} // namespace quillmere::portfolio
