#pragma once

#include "account/sessione_auth.h"
#include "app/ui/misura_schermo.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include <QString>
#include <QWidget>

namespace quillmere::app {

// A main window as the start-up loop sees it.
class FinestraAvvio {
public:
    virtual ~FinestraAvvio() = default;
    virtual void mostra() = 0;
    // The window's return flag `_riapri_login`: true after a logout or a forced return.
    virtual bool riapri_login() const = 0;
    // What the sign-in window shows when it opens again (a forced logout's reason), or empty.
    virtual QString motivo_ritorno() const = 0;
};

// Wraps a window type W with show() and a `_riapri_login` flag (a bool member or a
// const method). The window must not delete itself on close: the loop owns it.
template <class W> std::unique_ptr<FinestraAvvio> adatta_finestra(std::unique_ptr<W> finestra) {
    class Adattatore final : public FinestraAvvio {
    public:
        explicit Adattatore(std::unique_ptr<W> f)
            : f_(std::move(f)) {}
        void mostra() override {
            if constexpr (std::is_base_of_v<QWidget, W>) {
                mostra_entro_lo_schermo(*f_);
            } else {
                f_->show();
            }
        }
        bool riapri_login() const override {
            if constexpr (std::is_invocable_v<decltype(&W::_riapri_login), const W&>) {
                return std::invoke(&W::_riapri_login, *f_);
            } else {
                return f_->_riapri_login;
            }
        }
        QString motivo_ritorno() const override {
            if constexpr (requires(const W& w) { w.motivo_ritorno(); }) {
                return f_->motivo_ritorno();
            } else {
                return {};
            }
        }

    private:
        std::unique_ptr<W> f_;
    };
    return std::make_unique<Adattatore>(std::move(finestra));
}

// What the start-up loop needs from the rest of the program.
struct DipendenzeAvvio {
    // The access flow: a session, or nothing when the user closed or cancelled. `avviso` is
    // what the sign-in window shows from the start: why the previous window ended, or empty.
    std::function<std::optional<account::SessioneAuth>(const std::string& indirizzo_servizio,
                                                       const QString& avviso)>
        richiedi_accesso;
    // Hands the Redis URL to the stream consumer; nothing switches Redis off.
    std::function<void(std::optional<std::string> url)> configura_redis_url;
    // Builds a new main window for the session.
    std::function<std::unique_ptr<FinestraAvvio>(const account::SessioneAuth& sessione)>
        crea_finestra;
    // Runs the event loop until the last window closes (QApplication::exec when empty).
    std::function<int()> esegui_ciclo_eventi;
};

// The loop of sign-in, main window and logout. Returns the exit code: 0 when the
// user cancels the sign-in or closes the window. Errors propagate to the caller.
int ciclo_principale(const DipendenzeAvvio& dipendenze, const std::string& indirizzo_servizio);

} // namespace quillmere::app
