#pragma once

#include <string>
#include <system_error>

namespace quillmere {

// What the system said went wrong, in the user's words for the failures of the data folder
// (full disk, read-only folder, no permission, a folder in a file's place); the system's own
// text for the rest.
std::string motivo_sistema(const std::error_code& codice);

} // namespace quillmere
