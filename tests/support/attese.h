#pragma once

#include <chrono>
#include <functional>

namespace quillmere::test {

// Waits, turning the event loop, until `fatto` or `ms` milliseconds are up.
bool attendi_con_eventi(const std::function<bool()>& fatto, int ms = 5000);

// Polls `fatto` without the event loop (other processes, files on disk) until it holds or
// `limite` is up; one last look at the end.
bool attendi_senza_eventi(const std::function<bool()>& fatto, std::chrono::milliseconds limite);

} // namespace quillmere::test
