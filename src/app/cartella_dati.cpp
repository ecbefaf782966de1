#include "app/cartella_dati.h"

#include "platform/cartelle.h"

#include <system_error>

namespace quillmere {

std::filesystem::path cartella_base() {
    std::filesystem::path cartella = platform::cartella_dati_utente() / "Quillmere";
    std::error_code err;
    std::filesystem::create_directories(cartella, err);
    if (err) {
        cartella = platform::cartella_temporanea() / "Quillmere";
        std::filesystem::create_directories(cartella, err);
    }
    return cartella;
}

} // namespace quillmere
