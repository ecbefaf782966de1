#include "app/ui/applicazione.h"

#include "app/ui/errore_fatale.h"

namespace quillmere::app {

ApplicazioneQuillmere::ApplicazioneQuillmere(int& argc, char** argv)
    : QApplication(argc, argv) {}

bool ApplicazioneQuillmere::notify(QObject* destinatario, QEvent* evento) {
    try {
        return QApplication::notify(destinatario, evento);
    } catch (...) {
        _gestore_eccezioni_globale(std::current_exception());
        return false;
    }
}

} // namespace quillmere::app
