#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillmere::platform {

// Protects a secret for the current user. The result is ASCII (a version prefix and
// base64) so it fits in a JSON string. On Windows the system's user-scope data
// protection; elsewhere an authenticated cipher under a random per-user master key
// (see `deposito_chiave.h`). Nothing when no protection is available.
std::optional<std::string> proteggi_segreto(std::string_view chiaro);

// The secret back; nothing when the text is not ours, was altered, or the key is gone.
std::optional<std::string> sproteggi_segreto(std::string_view protetto);

} // namespace quillmere::platform
