#pragma once

#include <cstdint>

namespace quillmere::platform::nativo {

// Whether a process with this id is still running. A process that has exited but is not
// reaped yet counts as ended: the install script waits for the program to be gone.
bool processo_vivo(std::int64_t pid);

// The id of this process.
std::int64_t processo_corrente();

} // namespace quillmere::platform::nativo
