#include "base/cartella_dati.h"

#include "base/vornic_config.h"
#include "platform/cartelle.h"

#include <stdexcept>

namespace quillmere {

std::filesystem::path cartella_base() {
    try {
        return base::_cartella_base();
    } catch (const std::runtime_error&) {
        // The start-up already stopped when no folder can be created; this keeps callers safe.
        return platform::cartella_temporanea() / "Quillmere";
    }
}

} // namespace quillmere
