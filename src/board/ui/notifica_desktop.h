#pragma once

#include "base/campi_json.h"

#include <functional>
#include <optional>

#include <QObject>
#include <QString>

class QSystemTrayIcon;

namespace quillmere::board {

// A surebet as a desktop notification: the event as title, the profit and bookmakers below.
struct TestoNotifica {
    QString titolo;
    QString corpo;
};
TestoNotifica testo_notifica(const json& surebet, std::optional<double> profitto_pct);

// The optional system notification beside the sound. The tray is a seam: tests record what
// would be shown, whether the icon is there, and click it themselves.
class NotificaDesktop final : public QObject {
    Q_OBJECT
public:
    struct Vassoio {
        std::function<bool()> disponibile;
        std::function<void(const TestoNotifica&)> mostra;
        std::function<void(bool)> visibile;
    };
    // Without a seam, the system tray with the application's icon.
    explicit NotificaDesktop(QObject* parent = nullptr);
    NotificaDesktop(Vassoio vassoio, QObject* parent);
    ~NotificaDesktop() override;

    bool disponibile() const;
    // The tray icon is there only while the notification is on.
    void imposta_attiva(bool attiva);
    // Shows the notification for the row `chiave`; nothing without a tray.
    void mostra(const std::string& chiave, const json& surebet, std::optional<double> profitto_pct);
    // The user clicked the last notification.
    void on_cliccata();

Q_SIGNALS:
    void apri_riga(const QString& chiave);

private:
    QSystemTrayIcon* icona();

    Vassoio vassoio_;
    QSystemTrayIcon* icona_ = nullptr;
    QString ultima_chiave_;
};

} // namespace quillmere::board
