#pragma once

#include <string>
#include <string_view>

namespace quillmere::platform::nativo {

// UTF-8 to the system's UTF-16 and back; invalid sequences become U+FFFD.
std::wstring largo(std::string_view utf8);
std::string utf8(std::wstring_view largo);

} // namespace quillmere::platform::nativo
