#include "app/cartella_dati.h"

#include "platform/cartelle.h"

namespace quillmere {

std::filesystem::path cartella_base() {
    if (auto cartella = platform::cartella_quillmere()) {
        return *cartella;
    }
    // The start-up already stopped when no folder can be created; this keeps callers safe.
    return platform::cartella_temporanea() / "Quillmere";
}

} // namespace quillmere
