#include "platform/cartelle.h"

#include <cstdlib>
#include <string>

namespace quillmere::platform {

namespace {

std::string variabile(const char* nome) {
    const char* v = std::getenv(nome);
    return v ? std::string(v) : std::string();
}

} // namespace

std::filesystem::path cartella_dati_utente() {
    if (const std::string locale = variabile("LOCALAPPDATA"); !locale.empty()) {
        return std::filesystem::path(locale);
    }
#ifdef _WIN32
    return std::filesystem::path(variabile("USERPROFILE"));
#else
    if (const std::string xdg = variabile("XDG_DATA_HOME"); !xdg.empty()) {
        return std::filesystem::path(xdg);
    }
    return std::filesystem::path(variabile("HOME")) / ".local" / "share";
#endif
}

std::filesystem::path cartella_temporanea() {
    std::error_code err;
    auto tmp = std::filesystem::temp_directory_path(err);
    return err ? std::filesystem::path("/tmp") : tmp;
}

} // namespace quillmere::platform
