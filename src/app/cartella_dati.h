#pragma once

#include <filesystem>

namespace quillmere {

// The per-user data folder `.../Quillmere`, created when missing.
std::filesystem::path cartella_base();

} // namespace quillmere
