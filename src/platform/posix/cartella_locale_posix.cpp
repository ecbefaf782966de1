/*
 * Chooses the user's data and temporary folders from environment variables, with fallbacks. The
 * data folder is returned as a bare path, neither created nor checked, while a temporary folder
 * must first pass cartella_privata. An empty string means that none was found.
 */
#include "platform/nativo/ambiente.h"
#include "platform/nativo/cartella_locale.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmere::platform::nativo {

namespace {

std::string variabile(const char* nome) {
    return variabile_ambiente(nome).value_or(std::string());
}

// A folder only its owner can reach: ours, a real folder (not a link), closed to the others.
bool cartella_privata(const std::filesystem::path& cartella, bool crea) {
    // EEXIST is no failure: the folder may remain from an earlier run, and the checks below decide
    // whether it will do.
    if (crea && ::mkdir(cartella.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat info {};
    if (::lstat(cartella.c_str(), &info) != 0) {
        return false;
    }
    // The mask 022 tests the write bits of group and others: 0755 passes, 0775 does not.
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 022) == 0;
}

} // namespace

std::string cartella_dati_locale() {
    for (const char* nome : {"LOCALAPPDATA", "XDG_DATA_HOME"}) {
        if (std::string valore = variabile(nome); !valore.empty()) {
            return valore;
        }
    }
    const std::string casa = variabile("HOME");
    return casa.empty() ? std::string() : casa + "/.local/share";
}

std::string cartella_temporanea_utente() {
    // An unset variable gives an empty path, which is not absolute, so the temporary folder is
    // tried next.
    if (const std::filesystem::path runtime = variabile("XDG_RUNTIME_DIR");
        runtime.is_absolute() && cartella_privata(runtime, false)) {
        const auto cartella = runtime / "Quillmere";
        if (cartella_privata(cartella, true)) {
            return cartella.string();
        }
    }
    std::error_code err;
    std::filesystem::path tmp = std::filesystem::temp_directory_path(err);
    if (err) {
        tmp = "/tmp";
    }
    const auto cartella = tmp / ("Quillmere-" + std::to_string(static_cast<long>(::getuid())));
    return cartella_privata(cartella, true) ? cartella.string() : std::string();
}

} // namespace quillmere::platform::nativo
