#pragma once

#include "account/sessione_auth.h"
#include "base/vornic_config.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <QIcon>
#include <QString>

class QApplication;

namespace quillmere::app {

// Shows an error to the user; replaceable so that tests record it instead.
using MostraErrore = std::function<void(const QString& titolo, const QString& testo)>;
void imposta_mostra_errore(MostraErrore mostra);

// Reports an unexpected error: the text (the given one, or the report of the error
// being handled) goes to standard error and to the crash report, then a critical box
// "Quillmere - Errore" names the crash report and shows `messaggio`. Never throws.
void _mostra_e_registra_errore_fatale(std::string_view messaggio,
                                      std::optional<std::string> testo = std::nullopt);
void _mostra_e_registra_errore_fatale(const std::exception& eccezione,
                                      std::optional<std::string> testo = std::nullopt);

// The handler of errors that escape a slot or an event handler (see ApplicazioneQuillmere):
// formats the error and its stack and reports it. The program keeps running.
void _gestore_eccezioni_globale(std::exception_ptr eccezione);

// The application logo as an icon; an empty icon without the logo file.
QIcon _icona_app();

// The configured theme, applied at start in this order: board colours, palette and
// style, application style sheet.
void applica_tema_avvio(QApplication* app, const QString& tema);

// Thrown to end the process with `codice`; it passes the start-up's error handling unchanged.
struct UscitaRichiesta {
    int codice = 0;
};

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
        void mostra() override { f_->show(); }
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

// Runs `corpo`; an UscitaRichiesta gives its code, any other error is reported with
// `_mostra_e_registra_errore_fatale` and gives 1.
int esegui_protetto(const std::function<int()>& corpo);

} // namespace quillmere::app
