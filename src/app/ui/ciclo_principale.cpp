#include "app/ui/ciclo_principale.h"

#include "base/log.h"

#include <utility>

#include <QApplication>

namespace quillmere::app {

int ciclo_principale(const DipendenzeAvvio& dipendenze, const std::string& indirizzo_servizio) {
    QString avviso;
    for (;;) {
        std::optional<account::SessioneAuth> sessione =
            dipendenze.richiedi_accesso(indirizzo_servizio, std::exchange(avviso, QString()));
        if (!sessione) {
            log_riga("[gui_client] Accesso annullato: uscita senza collegare Redis.");
            return 0;
        }
        dipendenze.configura_redis_url(sessione->redis_url);
        bool riapri = false;
        {
            std::unique_ptr<FinestraAvvio> finestra = dipendenze.crea_finestra(*sessione);
            finestra->mostra();
            if (dipendenze.esegui_ciclo_eventi) {
                dipendenze.esegui_ciclo_eventi();
            } else {
                QApplication::exec();
            }
            riapri = finestra->riapri_login();
            avviso = finestra->motivo_ritorno();
        } // the old window goes now: nothing of its board survives
        if (!riapri) {
            return 0;
        }
        dipendenze.configura_redis_url(std::nullopt);
        log_riga("[gui_client] Logout: ritorno alla schermata di accesso.");
    }
}

} // namespace quillmere::app
