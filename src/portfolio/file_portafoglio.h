#pragma once

#include "platform/nativo/blocco_file.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace quillmere::portfolio {

// Whole-file reads and writes of the portfolio, and the lock that keeps two processes on one
// machine (the program and the command line) from interleaving their writes.
class FilePortafoglio final {
public:
    // The whole file as bytes; throws std::runtime_error with the system's reason.
    static std::string leggi(const std::filesystem::path& percorso);

    // Writes `contenuto` to `temporaneo`, flushes it to disk and renames it over `percorso`,
    // so a crash leaves the old file or the new one, never a mix. The new file keeps the mode of
    // the old one, or is the user's alone (0600). Throws on failure; the target then keeps its
    // previous content.
    static void scrivi_atomico(const std::filesystem::path& percorso,
                               const std::filesystem::path& temporaneo, std::string_view contenuto);

    // Takes the lock file next to the portfolio file, waiting for another process to release it.
    // False, with the reason in `motivo`, when the lock file cannot be opened or locked (a folder
    // not writable, a folder in its place, a file of another user).
    bool blocca(const std::filesystem::path& file_lock, std::string* motivo = nullptr);
    void sblocca();
    bool bloccato() const { return blocco_.tenuto(); }

    FilePortafoglio() = default;
    FilePortafoglio(const FilePortafoglio&) = delete;
    FilePortafoglio& operator=(const FilePortafoglio&) = delete;
    ~FilePortafoglio() { sblocca(); }

private:
    platform::nativo::BloccoFile blocco_;
};

} // namespace quillmere::portfolio
