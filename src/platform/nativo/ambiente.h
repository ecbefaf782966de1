#pragma once

#include <optional>
#include <string>

namespace quillmere::platform::nativo {

// An environment variable as UTF-8 (read as UTF-16 on Windows, where the narrow calls lose
// what the code page cannot hold); nothing when unset.
std::optional<std::string> variabile_ambiente(const char* nome);

// The running program's full path as UTF-8; empty when the system does not say.
std::string percorso_eseguibile();

} // namespace quillmere::platform::nativo
