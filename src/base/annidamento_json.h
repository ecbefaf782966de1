#pragma once

#include <string_view>

namespace quillmere::base {

// True when no bracket of the JSON text, outside strings, nests deeper than `massimo`.
// Checked before parsing text from outside: copying or destroying a very deep value
// recurses and would overflow the stack.
bool annidamento_entro(std::string_view testo, int massimo);

} // namespace quillmere::base
