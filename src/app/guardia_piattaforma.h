#pragma once

#include <QList>
#include <QString>
#include <QtMessageHandler>

namespace quillmere::app {

// Lives while the Qt application is being created. Qt's messages are held back meanwhile; a
// fatal one (no display, no platform plugin) ends the process with one line on standard
// error and exit code 1 instead of an abort and a crash report. Once the application stands,
// the held messages go to the previous handler.
class GuardiaPiattaforma final {
public:
    explicit GuardiaPiattaforma(QString programma);
    ~GuardiaPiattaforma();
    GuardiaPiattaforma(const GuardiaPiattaforma&) = delete;
    GuardiaPiattaforma& operator=(const GuardiaPiattaforma&) = delete;

private:
    static void gestore(QtMsgType tipo, const QMessageLogContext& contesto, const QString& testo);

    struct Trattenuto {
        QtMsgType tipo;
        QString categoria;
        QString testo;
    };
    QString programma_;
    QtMessageHandler precedente_ = nullptr;
    QList<Trattenuto> trattenuti_;
};

} // namespace quillmere::app
