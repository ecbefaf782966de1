#pragma once

#include <functional>

namespace quillmere::test {

// Waits, turning the event loop, until `fatto` or `ms` milliseconds are up.
bool attendi_con_eventi(const std::function<bool()>& fatto, int ms = 5000);

} // namespace quillmere::test
