/*
 * Works out the folders the program uses: user data, temporary files, the executable's own folder
 * and the Quillmere folder for per-user files. System text comes in as UTF-8 and leaves as paths.
 * The executable's folder can be overridden at run time; the override and the first resolution of
 * the real folder share one mutex.
 */
#include "platform/cartelle.h"

#include "platform/nativo/ambiente.h"
#include "platform/nativo/cartella_locale.h"
#include "platform/tipo_build.h"

#include <mutex>
#include <string>
#include <system_error>

namespace quillmere::platform {

namespace {

// Paths arrive from the system as UTF-8 text, whatever the code page.
std::filesystem::path da_utf8(const std::string& testo) {
    // The char8_t string tells std::filesystem that the bytes are UTF-8; a plain std::string would
    // be read in the native narrow encoding.
    return std::filesystem::path(std::u8string(testo.begin(), testo.end()));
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
    if (const std::string exe = nativo::percorso_eseguibile(); !exe.empty()) {
        return da_utf8(exe).parent_path();
    }
    // Without an executable path the working directory stands in, and "." when even that cannot be
    // read, so the result is never empty because of an error.
    std::error_code err;
    auto corrente = std::filesystem::current_path(err);
    return err ? std::filesystem::path(".") : corrente;
}

bool crea_cartella(const std::filesystem::path& cartella) {
    std::error_code err;
    std::filesystem::create_directories(cartella, err);
    // The return value of create_directories is not used, because it is false for a folder that
    // already exists. The error code and a second look at the path decide instead.
    return !err && std::filesystem::is_directory(cartella, err);
}

} // namespace

std::optional<std::filesystem::path> cartella_temporanea_utente() {
    const std::string cartella = nativo::cartella_temporanea_utente();
    if (cartella.empty()) {
        return std::nullopt;
    }
    return da_utf8(cartella);
}

std::filesystem::path cartella_dati_utente() {
    // UTF-8 from the system's wide text: a user name outside the ANSI code page survives.
    return da_utf8(nativo::cartella_dati_locale());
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
    // Resolved on the first call that finds no override, then kept: a later change of working
    // directory does not move it.
    static const std::filesystem::path reale = cartella_eseguibile_reale();
    return reale;
}

void imposta_cartella_eseguibile(std::optional<std::filesystem::path> cartella) {
    const std::lock_guard lock(mutex_eseguibile());
    // An empty optional removes the override, and cartella_eseguibile then answers with the real
    // folder again.
    cartella_eseguibile_impostata() = std::move(cartella);
}

std::optional<std::filesystem::path> cartella_quillmere() {
    if (tipo_build() == TipoBuild::sviluppo) {
        const std::string locale = nativo::variabile_ambiente("LOCALAPPDATA").value_or("");
        // An empty LOCALAPPDATA counts as unset. The executable's folder is used as it is, with no
        // Quillmere folder below it.
        const std::filesystem::path cartella =
            locale.empty() ? cartella_eseguibile() : da_utf8(locale) / "Quillmere";
        if (crea_cartella(cartella)) {
            return cartella;
        }
    } else if (const auto cartella = cartella_dati_utente() / "Quillmere";
               crea_cartella(cartella)) {
        return cartella;
    }
    // Both kinds of build end here when their preferred folder cannot be created.
    return cartella_temporanea_utente();
}

} // namespace quillmere::platform
