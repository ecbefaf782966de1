#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillmere::platform {

// Named secrets of the user (such as "risultati_api_key"), each kept protected
// (`proteggi_segreto`) in its own file `segreto_<nome>.txt` of the data folder.
// Names are lower-case letters, digits and underscores; any other name is refused.

// Stores the secret, replacing the old one; an empty secret removes it. False when the
// name is refused or the secret could not be protected or written.
bool salva_segreto(std::string_view nome, std::string_view chiaro);

// The stored secret; nothing when none is stored or it cannot be read back.
std::optional<std::string> leggi_segreto(std::string_view nome);

} // namespace quillmere::platform
