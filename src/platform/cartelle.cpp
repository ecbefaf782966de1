#include "platform/cartelle.h"

#include "platform/nativo/cartella_locale.h"
#include "platform/tipo_build.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillmere::platform {

namespace {

std::string variabile(const char* nome) {
    const char* v = std::getenv(nome);
    return v ? std::string(v) : std::string();
}

std::mutex& mutex_eseguibile() {
    static std::mutex m;
    return m;
}

std::optional<std::filesystem::path>& cartella_eseguibile_impostata() {
    static std::optional<std::filesystem::path> c;
    return c;
}

std::filesystem::path cartella_eseguibile_reale() {
    std::error_code err;
#ifdef _WIN32
    std::wstring buf(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n > 0 && n < buf.size()) {
        buf.resize(n);
        return std::filesystem::path(buf).parent_path();
    }
#else
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", err);
    if (!err) {
        return exe.parent_path();
    }
#endif
    auto corrente = std::filesystem::current_path(err);
    return err ? std::filesystem::path(".") : corrente;
}

bool crea_cartella(const std::filesystem::path& cartella) {
    std::error_code err;
    std::filesystem::create_directories(cartella, err);
    return !err && std::filesystem::is_directory(cartella, err);
}

#ifndef _WIN32
// A folder only its owner can reach: ours, a real folder (not a link), closed to the others.
bool cartella_privata(const std::filesystem::path& cartella, bool crea) {
    if (crea && ::mkdir(cartella.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat info {};
    if (::lstat(cartella.c_str(), &info) != 0) {
        return false;
    }
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 022) == 0;
}
#endif

} // namespace

std::optional<std::filesystem::path> cartella_temporanea_utente() {
#ifdef _WIN32
    const std::string temp = variabile("TEMP");
    const auto cartella =
        (temp.empty() ? cartella_temporanea() : std::filesystem::path(temp)) / "Quillmere";
    if (crea_cartella(cartella)) {
        return cartella;
    }
    return std::nullopt;
#else
    if (const std::string runtime = variabile("XDG_RUNTIME_DIR");
        !runtime.empty() && std::filesystem::path(runtime).is_absolute() &&
        cartella_privata(runtime, false)) {
        const auto cartella = std::filesystem::path(runtime) / "Quillmere";
        if (cartella_privata(cartella, true)) {
            return cartella;
        }
    }
    const auto cartella =
        cartella_temporanea() / ("Quillmere-" + std::to_string(static_cast<long>(::getuid())));
    if (cartella_privata(cartella, true)) {
        return cartella;
    }
    return std::nullopt;
#endif
}

std::filesystem::path cartella_dati_utente() {
    // UTF-8 from the system's wide text: a user name outside the ANSI code page survives.
    const std::string locale = nativo::cartella_dati_locale();
    return std::filesystem::path(std::u8string(locale.begin(), locale.end()));
}

std::filesystem::path cartella_temporanea() {
    std::error_code err;
    auto tmp = std::filesystem::temp_directory_path(err);
    return err ? std::filesystem::path("/tmp") : tmp;
}

std::filesystem::path cartella_eseguibile() {
    const std::lock_guard lock(mutex_eseguibile());
    auto& impostata = cartella_eseguibile_impostata();
    if (impostata) {
        return *impostata;
    }
    static const std::filesystem::path reale = cartella_eseguibile_reale();
    return reale;
}

void imposta_cartella_eseguibile(std::optional<std::filesystem::path> cartella) {
    const std::lock_guard lock(mutex_eseguibile());
    cartella_eseguibile_impostata() = std::move(cartella);
}

std::optional<std::filesystem::path> cartella_quillmere() {
    if (tipo_build() == TipoBuild::sviluppo) {
        const std::string locale = variabile("LOCALAPPDATA");
        const std::filesystem::path cartella =
            locale.empty() ? cartella_eseguibile() : std::filesystem::path(locale) / "Quillmere";
        if (crea_cartella(cartella)) {
            return cartella;
        }
    } else if (const auto cartella = cartella_dati_utente() / "Quillmere";
               crea_cartella(cartella)) {
        return cartella;
    }
    return cartella_temporanea_utente();
}

} // namespace quillmere::platform
