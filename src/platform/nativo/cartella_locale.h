#pragma once

#include <string>

namespace quillmere::platform::nativo {

// The per-user local application data folder as UTF-8: %LOCALAPPDATA% when set, else the
// system's known folder on Windows; elsewhere LOCALAPPDATA, XDG_DATA_HOME, then
// HOME/.local/share. Empty when none is known.
std::string cartella_dati_locale();

// A folder `Quillmere` for this user's temporary files, created when missing, as UTF-8: in
// the user's temporary folder on Windows; elsewhere in XDG_RUNTIME_DIR, else
// `Quillmere-{uid}` in the temporary folder, and only when it is a real folder of this user
// closed to the others. Empty when there is none.
std::string cartella_temporanea_utente();

} // namespace quillmere::platform::nativo
