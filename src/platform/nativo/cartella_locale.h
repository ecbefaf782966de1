#pragma once

#include <string>

namespace quillmere::platform::nativo {

// The per-user local application data folder as UTF-8: %LOCALAPPDATA% when set, else the
// system's known folder on Windows; elsewhere LOCALAPPDATA, XDG_DATA_HOME, then
// HOME/.local/share. Empty when none is known.
std::string cartella_dati_locale();

} // namespace quillmere::platform::nativo
