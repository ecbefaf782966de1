#include "settlement/ambito_richieste_fonti.h"

#include <algorithm>

namespace quillmere::settlement {

namespace {

thread_local http::Interruzione limiti_thread;

} // namespace

AmbitoRichiesteFonti::AmbitoRichiesteFonti(std::chrono::milliseconds durata)
    : precedente_(limiti_thread) {
    limiti_thread.scadenza =
        std::min(precedente_.scadenza, std::chrono::steady_clock::now() + durata);
}

AmbitoRichiesteFonti::AmbitoRichiesteFonti(const std::atomic<bool>* annullata)
    : precedente_(limiti_thread) {
    if (annullata != nullptr) {
        limiti_thread.annullata = annullata;
    }
}

AmbitoRichiesteFonti::~AmbitoRichiesteFonti() {
    limiti_thread = precedente_;
}

http::Interruzione AmbitoRichiesteFonti::corrente() {
    return limiti_thread;
}

} // namespace quillmere::settlement
