#pragma once

#include "app/finestra/finestra_principale.h"
#include "board/ui/tabellone_surebet.h"

#include <QCoreApplication>

namespace quillmere::test {

// Hands a message to the window as the feed listener does, then lets the board's queue run
// until it is on the board: rows that wait for the pointer to leave go in too.
inline void dal_feed(app::FinestraPrincipale& finestra, const json& surebet,
                     const QString& id_entry, bool catch_up = false) {
    finestra.ricevi_dal_feed(surebet, id_entry, catch_up);
    while (finestra.tabellone()->messaggi_in_coda() > 0) {
        QCoreApplication::processEvents();
    }
    finestra.tabellone()->fai_entrare_in_attesa();
}

} // namespace quillmere::test
