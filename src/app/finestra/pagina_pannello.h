#pragma once

#include "app/finestra/pagina_finestra.h"

#include <QWidget>

namespace quillmere::app {

// A page made of a panel that already has is_dirty, salva, discard and ricarica; the
// sub-tab and the configuration are passed on when the panel takes them.
template <class Pannello> class PaginaPannello final : public PaginaFinestra {
public:
    explicit PaginaPannello(Pannello* pannello)
        : pannello_(pannello) {}

    QWidget* widget() const override { return pannello_; }
    bool is_dirty() const override { return pannello_->is_dirty(); }
    bool salva() override { return pannello_->salva(); }
    void discard() override { pannello_->discard(); }
    void ricarica() override { pannello_->ricarica(); }

    void seleziona_tab(const QString& sotto_tab) override {
        if constexpr (requires { pannello_->seleziona_tab(sotto_tab); }) {
            pannello_->seleziona_tab(sotto_tab);
        }
    }

    void usa_config(quillmere::json& config) override {
        if constexpr (requires { pannello_->ricarica(config); }) {
            pannello_->ricarica(config);
        }
    }

private:
    Pannello* pannello_;
};

} // namespace quillmere::app
