#pragma once

#include "app/finestra/pagina_finestra.h"

#include <functional>
#include <map>
#include <memory>

#include <QString>

class QStackedWidget;
class QWidget;

namespace quillmere::app {

// The pages of the right-hand stack by their header key. A page is added with one call to
// `registra`; navigation, the unsaved-changes question, reload and the after-save step all
// look it up here.
class PagineFinestra final {
public:
    explicit PagineFinestra(QStackedWidget* stack);

    // Keeps a stack position for a page that is registered later.
    void riserva(const QString& chiave);
    // Puts the page at its reserved position, or after the others. `titolo` names the page
    // in the unsaved-changes question; `dopo_salva` runs after the page saved. A key is
    // registered once.
    void registra(const QString& chiave, const QString& titolo,
                  std::unique_ptr<PaginaFinestra> pagina, std::function<void()> dopo_salva = {});

    PaginaFinestra* pagina(const QString& chiave) const;
    // "Configurazione" for a key with no page.
    QString titolo(const QString& chiave) const;
    void dopo_salva(const QString& chiave) const;
    // Hands the configuration record to every page.
    void usa_config(quillmere::json& config) const;

private:
    struct Voce {
        QString titolo;
        std::unique_ptr<PaginaFinestra> pagina;
        std::function<void()> dopo_salva;
    };

    QStackedWidget* stack_;
    std::map<QString, Voce> voci_;
    std::map<QString, QWidget*> segnaposto_;
};

} // namespace quillmere::app
