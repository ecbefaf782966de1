#pragma once

#include "portfolio/documento.h"

#include <filesystem>
#include <optional>

namespace quillmere::account {

// The merge base of the sync: the copy of the portfolio last pushed to or pulled from the
// service, in a file of its own beside the portfolio file ("<name>.base_sync.json"), with the
// same mode. Local changes are pending while the portfolio's data differ from it, whoever
// wrote them (this program, the command line, another window).
std::filesystem::path percorso_base_sync(const std::filesystem::path& portafoglio);

// The base, or nothing when its file is missing or unreadable.
std::optional<portfolio::Documento> leggi_base_sync(const std::filesystem::path& portafoglio);

// Replaces the base in one step (written after the portfolio: a stop between the two only
// makes changes look pending). Throws std::runtime_error when it cannot be written.
void scrivi_base_sync(const std::filesystem::path& portafoglio, const portfolio::Documento& copia);

// Whether two copies hold the same portfolio: `version`, `conti`, `sessioni` and `movimenti`
// (the version counter and the file's own keys aside).
bool stessi_dati(const portfolio::Documento& a, const portfolio::Documento& b);

} // namespace quillmere::account
