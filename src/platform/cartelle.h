#pragma once

#include <filesystem>

namespace quillmere::platform {

// The per-user local application data folder: %LOCALAPPDATA% on Windows (the home
// folder when unset); elsewhere LOCALAPPDATA when set, else the XDG data folder.
std::filesystem::path cartella_dati_utente();

// The system's temporary folder.
std::filesystem::path cartella_temporanea();

} // namespace quillmere::platform
