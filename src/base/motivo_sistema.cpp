#include "base/motivo_sistema.h"

namespace quillmere {

std::string motivo_sistema(const std::error_code& codice) {
    if (codice == std::errc::no_space_on_device) {
        return "spazio su disco esaurito";
    }
    if (codice == std::errc::file_too_large) {
        return "il file supera la dimensione consentita";
    }
    if (codice == std::errc::read_only_file_system) {
        return "la cartella e' in sola lettura";
    }
    if (codice == std::errc::permission_denied || codice == std::errc::operation_not_permitted) {
        return "permesso negato";
    }
    if (codice == std::errc::is_a_directory) {
        return "al posto del file c'e' una cartella";
    }
    if (codice == std::errc::no_such_file_or_directory || codice == std::errc::not_a_directory) {
        return "la cartella non esiste";
    }
    return codice.message();
}

} // namespace quillmere
