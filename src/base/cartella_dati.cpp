#include "base/cartella_dati.h"

#include "base/vornic_config.h"
#include "platform/cartelle.h"

#include <stdexcept>

namespace quillmere {

std::filesystem::path cartella_base() {
    try {
        return base::_cartella_base();
    } catch (const std::runtime_error&) {
        // The start-up already stopped when no folder can be created; this keeps callers safe
        // without pointing them at a folder other users share.
        return platform::cartella_temporanea_utente().value_or(platform::cartella_dati_utente() /
                                                               "Quillmere");
    }
}

} // namespace quillmere
