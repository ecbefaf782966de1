/*
 * Tells a development build from an installed one by a marker file beside the executable, and
 * picks the folder of the program's files accordingly.
 */
#include "platform/tipo_build.h"

#include "platform/cartelle.h"

#include <fstream>
#include <string>
#include <system_error>

namespace quillmere::platform {

TipoBuild tipo_build() {
    std::error_code err;
    // With err passed, a marker that cannot be examined counts as absent instead of throwing.
    const bool marcatore =
        std::filesystem::is_regular_file(cartella_eseguibile() / MARCATORE_SVILUPPO, err);
    return marcatore ? TipoBuild::sviluppo : TipoBuild::installata;
}

std::filesystem::path cartella_file_programma() {
    const std::filesystem::path exe = cartella_eseguibile();
    if (tipo_build() != TipoBuild::sviluppo) {
        return exe;
    }
    std::ifstream in(exe / MARCATORE_SVILUPPO);
    std::string riga;
    std::getline(in, riga);
    // getline keeps the '\r' of a CRLF line, which would spoil the path.
    while (!riga.empty() && (riga.back() == '\r' || riga.back() == ' ')) {
        riga.pop_back();
    }
    std::error_code err;
    if (!riga.empty() && std::filesystem::is_directory(riga, err)) {
        return std::filesystem::path(riga);
    }
    return exe;
}

} // namespace quillmere::platform
