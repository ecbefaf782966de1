/*
 * Reads environment variables and the executable's path, the latter from the /proc/self/exe link;
 * where that link cannot be read the path is empty. A variable set to nothing still counts as set.
 */
#include "platform/nativo/ambiente.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace quillmere::platform::nativo {

std::optional<std::string> variabile_ambiente(const char* nome) {
    const char* valore = std::getenv(nome);
    return valore ? std::optional<std::string>(valore) : std::nullopt;
}

std::string percorso_eseguibile() {
    std::error_code err;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", err);
    return err ? std::string() : exe.string();
}

} // namespace quillmere::platform::nativo
