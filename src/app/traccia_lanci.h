#pragma once

#include <vector>

namespace quillmere::app {

// The stack of the last exception thrown on this thread, taken where it was thrown,
// when `oggetto` is that exception (its most-derived address); empty otherwise or
// where the platform does not record it.
std::vector<void*> stack_del_lancio(const void* oggetto);

} // namespace quillmere::app
