#pragma once

#include <filesystem>
#include <string>

namespace quillmere::platform::nativo {

// Starts an install script so that it outlives the program. On Windows it is opened like a
// double click in Explorer (shell open, then ShellExecute "open", then "start" in a new
// console); elsewhere it runs under /bin/sh in a session of its own, with standard input
// and output on /dev/null and no descriptor of the program. Never a hidden child of the
// program. Empty on success, else the reason.
std::string avvia_script_staccato(const std::filesystem::path& script);

// Ends the process at once with `codice` after flushing the standard streams: no
// destructors, no handlers at exit.
[[noreturn]] void termina_subito(int codice);

} // namespace quillmere::platform::nativo
