#pragma once

#include "base/campi_json.h"

#include <QString>

class QWidget;

namespace quillmere::app {

// A page of the main window's right-hand area other than the detail panel. The window asks
// it about unsaved changes before leaving it, reloads it before showing it and hands it the
// reloaded configuration after the settings were saved.
class PaginaFinestra {
public:
    PaginaFinestra() = default;
    PaginaFinestra(const PaginaFinestra&) = delete;
    PaginaFinestra& operator=(const PaginaFinestra&) = delete;
    virtual ~PaginaFinestra() = default;

    // The widget shown in the stack; the stack owns it.
    virtual QWidget* widget() const = 0;
    virtual bool is_dirty() const = 0;
    // False when the save failed: the page stays shown.
    virtual bool salva() = 0;
    virtual void discard() = 0;
    // Called every time the page is about to be shown.
    virtual void ricarica() = 0;
    // Pages with tabs select the one named; the others ignore it.
    virtual void seleziona_tab(const QString& sotto_tab) { (void)sotto_tab; }
    // Pages that edit the configuration keep the record they are handed.
    virtual void usa_config(quillmere::json& config) { (void)config; }
};

} // namespace quillmere::app
