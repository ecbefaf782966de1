#pragma once

#include <filesystem>
#include <optional>

namespace quillmere::platform {

// The per-user local application data folder: %LOCALAPPDATA% on Windows (the home
// folder when unset); elsewhere LOCALAPPDATA when set, else the XDG data folder.
std::filesystem::path cartella_dati_utente();

// The system's temporary folder.
std::filesystem::path cartella_temporanea();

// The per-user temporary folder `Quillmere` for the fallbacks (the alternate cursor, the
// log when the data folder is missing), created when missing. Windows: `%TEMP%\Quillmere`
// (the system's temporary folder when TEMP is unset). Elsewhere `$XDG_RUNTIME_DIR/Quillmere`,
// else `<tmp>/Quillmere-{uid}` with mode 0700. Nothing when the folder cannot be created or
// cannot be trusted: not ours, not a folder, or open to others.
std::optional<std::filesystem::path> cartella_temporanea_utente();

// The folder of the running executable (resolved once), unless a folder was set with
// `imposta_cartella_eseguibile`.
std::filesystem::path cartella_eseguibile();

// Points `cartella_eseguibile` at another folder (tests: the build kind and the
// migration source follow it); nothing restores the real one.
void imposta_cartella_eseguibile(std::optional<std::filesystem::path> cartella);

// The folder `Quillmere` where the per-user files live, created when missing:
// installed build: `cartella_dati_utente()/Quillmere`, falling back to
// `cartella_temporanea()/Quillmere`; development tree: `LOCALAPPDATA/Quillmere` when
// LOCALAPPDATA is set (the demo and the tests point it anywhere), else the
// executable's folder. Nothing when no folder can be created at all.
std::optional<std::filesystem::path> cartella_quillmere();

} // namespace quillmere::platform
