#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace quillmere::platform::nativo {

// Who may read the file that takes the old one's place.
enum class PermessiFile {
    predefiniti,     // as the system gives a new file
    solo_utente,     // the user alone
    come_il_vecchio, // as the file it replaces; the user alone when there is none
};

// The step a replacement stopped at.
enum class PassoSostituzione { crea, permessi, scrivi, sostituisci };

struct ErroreSostituzione {
    PassoSostituzione passo = PassoSostituzione::crea;
    std::error_code codice;

    explicit operator bool() const { return static_cast<bool>(codice); }
};

// Writes `contenuto` into `temporaneo` (with `esclusivo`, an existing one is an error; else it
// is emptied), forces it to the disk and renames it over `percorso` in one step, so that
// `percorso` is always either the old file or the new one whole. On any failure the
// temporary file is gone and `percorso` is untouched.
ErroreSostituzione sostituisci_file(const std::filesystem::path& percorso,
                                    const std::filesystem::path& temporaneo,
                                    std::string_view contenuto, PermessiFile permessi,
                                    bool esclusivo);

} // namespace quillmere::platform::nativo
