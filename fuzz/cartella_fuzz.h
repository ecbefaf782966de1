#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace quillmere::fuzz {

// A private folder for one fuzzing process (0700, removed by hand after the run), set
// as the data folder so that nothing touches the user's own files.
inline const std::filesystem::path& cartella_fuzz() {
    static const std::filesystem::path cartella = [] {
        const char* base = std::getenv("TMPDIR");
        std::string modello = std::string(base && *base ? base : "/tmp") + "/quillmere-fuzz-XXXXXX";
        if (::mkdtemp(modello.data()) == nullptr) {
            std::abort();
        }
        ::setenv("LOCALAPPDATA", modello.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", modello.c_str(), 1);
        ::setenv("QUILLMERE_DEPOSITO_CHIAVE", "file", 1);
        return std::filesystem::path(modello);
    }();
    return cartella;
}

inline void scrivi_file(const std::filesystem::path& percorso, std::string_view dati) {
    std::filesystem::create_directories(percorso.parent_path());
    std::ofstream out(percorso, std::ios::binary | std::ios::trunc);
    out.write(dati.data(), static_cast<std::streamsize>(dati.size()));
}

inline std::string_view come_testo(const std::uint8_t* dati, std::size_t n) {
    return {reinterpret_cast<const char*>(dati), n};
}

} // namespace quillmere::fuzz
