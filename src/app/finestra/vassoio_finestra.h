#pragma once

#include "board/ui/notifica_desktop.h"

#include <QObject>
#include <QString>

class QWidget;

namespace quillmere::board {
class TabelloneSurebet;
}

namespace quillmere::app {

// The main window's tray icon: there while the desktop notification is on, and a click on a
// notification brings the window forward on the notified row with its legs in view.
class VassoioFinestra final : public QObject {
    Q_OBJECT

public:
    // Without a seam, the system tray.
    VassoioFinestra(QWidget* finestra, board::TabelloneSurebet* tabellone, bool attiva,
                    QObject* parent = nullptr);
    VassoioFinestra(QWidget* finestra, board::TabelloneSurebet* tabellone, bool attiva,
                    board::NotificaDesktop::Vassoio vassoio, QObject* parent);

    board::NotificaDesktop* notifica() const { return notifica_; }
    bool disponibile() const { return notifica_->disponibile(); }
    // Follows the switch at once: off hides the icon, on shows it again.
    void imposta_attiva(bool attiva);
    void mostra_riga(const QString& chiave);

private:
    void collega(bool attiva);

    QWidget* finestra_;
    board::TabelloneSurebet* tabellone_;
    board::NotificaDesktop* notifica_;
};

} // namespace quillmere::app
