#pragma once

#include <optional>
#include <vector>

namespace quillmere::platform::nativo {

using Byte = std::vector<unsigned char>;

// The system's user-scope data protection (Windows only): nothing when it refuses, or when
// the blob was made by another user, another machine or was altered.
std::optional<Byte> proteggi_utente(const Byte& chiaro);
std::optional<Byte> sproteggi_utente(const Byte& blob);

} // namespace quillmere::platform::nativo
