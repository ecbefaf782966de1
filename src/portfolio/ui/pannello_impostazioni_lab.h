#pragma once

#include "portfolio/ui/pannello_impostazioni_alert.h"
#include "portfolio/ui/pannello_impostazioni_esiti.h"
#include "portfolio/ui/pannello_impostazioni_puntate.h"

#include <nlohmann/json.hpp>

#include <QWidget>

class QTabWidget;

namespace quillmere::portfolio {

// The "Impostazioni" panel of the right-hand area: alerts and stakes apply at once,
// the results tab saves on request and is the panel's only unsaved state.
class PannelloImpostazioniLab final : public QWidget {
    Q_OBJECT
public:
    PannelloImpostazioniLab(nlohmann::ordered_json& config, PannelloImpostazioniAlert::Suoni suoni,
                            PannelloImpostazioniEsiti::SalvaConfig salva_config,
                            QWidget* parent = nullptr);

    PannelloImpostazioniAlert* tab_alert() const { return tab_alert_; }
    PannelloImpostazioniPuntate* tab_puntate() const { return tab_puntate_; }
    PannelloImpostazioniEsiti* tab_esiti() const { return tab_esiti_; }
    QTabWidget* tabs() const { return tabs_; }

    void seleziona_tab(const QString& nome);
    void ricarica();
    void ricarica(nlohmann::ordered_json& config);

    bool is_dirty() const { return tab_esiti_->is_dirty(); }
    bool salva() { return tab_esiti_->salva(); }
    void discard() { tab_esiti_->discard(); }

Q_SIGNALS:
    void config_salvata();

private:
    QTabWidget* tabs_;
    PannelloImpostazioniAlert* tab_alert_;
    PannelloImpostazioniPuntate* tab_puntate_;
    PannelloImpostazioniEsiti* tab_esiti_;
};

} // namespace quillmere::portfolio
