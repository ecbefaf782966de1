#pragma once

#include <filesystem>

namespace quillmere {

// The per-user data folder `.../Quillmere`, created when missing, after the one-time
// migration of an installed build (base::_cartella_base).
std::filesystem::path cartella_base();

} // namespace quillmere
