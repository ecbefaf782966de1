/*
 * Declares a tabbed settings panel that edits filter exclusions held in a configuration owned by
 * the caller. Edits stay in the checklists until `salva`; `discard` puts back the last saved
 * ticks, and `ricarica` rebuilds the lists from the configuration. The caller supplies the save
 * step, the logos and the action for hidden surebets as callbacks.
 */
#pragma once

#include "board/filtri/ui/pannello_filtro_checklist.h"

#include <array>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include <QWidget>

class QTabWidget;
class QPushButton;

namespace quillmere::board {

// The "Filtri" panel: bookmaker, market and sport checklists over the shared configuration.
// Only keys the user really unticked are stored; everything else passes.
class PannelloFiltriLab final : public QWidget {
    Q_OBJECT
public:
    using SalvaConfig = std::function<void(const nlohmann::ordered_json&)>;

    PannelloFiltriLab(nlohmann::ordered_json& config, std::set<std::string> book_nascosti,
                      SalvaConfig salva_config, IconaBook icona = {}, QWidget* parent = nullptr);

    void set_handler_nascoste(std::function<void()> handler) {
        handler_nascoste_ = std::move(handler);
    }
    bool is_dirty() const;
    bool salva();
    void discard();
    void ricarica();
    void ricarica(nlohmann::ordered_json& config);
    void seleziona_tab(const QString& tipo);

    PannelloFiltroChecklist* checklist_bookmaker() const { return liste_[0]; }
    PannelloFiltroChecklist* checklist_mercati() const { return liste_[1]; }
    PannelloFiltroChecklist* checklist_sport() const { return liste_[2]; }
    QTabWidget* tabs() const { return tabs_; }
    QPushButton* btn_nascoste() const { return btn_nascoste_; }
    QPushButton* btn_salva() const { return btn_salva_; }

Q_SIGNALS:
    void config_salvata();

private:
    // One tab: the three configuration keys it reads, of which `esclusi` is also written on save.
    struct Tipo {
        const char* noti;
        const char* esclusi;
        const char* etichette;
        const char* titolo;
        // Turns on the hidden-key filter and the logos.
        bool book;
    };
    static const std::array<Tipo, 3> TIPI;

    std::vector<std::string> noti(const Tipo& tipo) const;
    PannelloFiltroChecklist* costruisci(const Tipo& tipo) const;

    // Not owned; the object must outlive the panel or be replaced through `ricarica`.
    nlohmann::ordered_json* config_;
    std::set<std::string> nascosti_;
    SalvaConfig salva_config_;
    IconaBook icona_;
    std::function<void()> handler_nascoste_;
    QTabWidget* tabs_;
    QPushButton* btn_nascoste_;
    QPushButton* btn_salva_;
    // Same order as `TIPI`. Every `ricarica` replaces these pointers, so callers must not keep
    // them.
    std::array<PannelloFiltroChecklist*, 3> liste_{};
};

} // namespace quillmere::board
