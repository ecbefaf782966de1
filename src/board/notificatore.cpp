#include "board/notificatore.h"

namespace quillmere::board {

bool Notificatore::ammetti(const OpportunitaVista& vista, double adesso, double cooldown_secondi) {
    if (vista.ripristino) {
        if (vista.nuova) {
            ultima_azione_[vista.chiave] = adesso;
        }
        return false;
    }
    if (!vista.mostrabile) {
        return false;
    }
    const auto it = ultima_azione_.find(vista.chiave);
    if (it != ultima_azione_.end() && adesso - it->second < cooldown_secondi) {
        return false;
    }
    ultima_azione_[vista.chiave] = adesso;
    return true;
}

void Notificatore::dimentica(const std::string& chiave) {
    ultima_azione_.erase(chiave);
}

} // namespace quillmere::board
