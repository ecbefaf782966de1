#pragma once

#include <QApplication>

namespace quillmere::app {

// The Qt application of the program: an error that escapes a slot or an event handler
// is caught here, reported (`_gestore_eccezioni_globale`) and the program goes on.
class ApplicazioneQuillmere final : public QApplication {
    Q_OBJECT

public:
    ApplicazioneQuillmere(int& argc, char** argv);

    bool notify(QObject* destinatario, QEvent* evento) override;
};

} // namespace quillmere::app
