#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillmere::platform {

// Replaces `percorso` whole with `contenuto`: writes a temporary file in the same folder,
// flushes it to disk and renames it over the old file, so an interrupted write never
// leaves a truncated file. With `solo_utente` the file is readable only by the user.
// False (with the reason in `errore`) when anything fails; the old file then stays.
bool scrivi_file_atomico(const std::filesystem::path& percorso, std::string_view contenuto,
                         std::string* errore = nullptr, bool solo_utente = false);

} // namespace quillmere::platform
