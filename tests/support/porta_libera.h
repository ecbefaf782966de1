#pragma once

#include <cstdint>

namespace quillmere::test {

// A TCP port on 127.0.0.1 that was free a moment ago.
std::uint16_t porta_libera();

} // namespace quillmere::test
