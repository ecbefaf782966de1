#pragma once

#include <filesystem>

namespace quillmere::platform {

enum class TipoBuild { installata, sviluppo };

// File that the build tree writes beside its executables; its first line is the source tree.
inline constexpr const char* MARCATORE_SVILUPPO = ".quillmere-sviluppo";

// A development build when the marker lies in the executable's folder
// (`cartella_eseguibile`), an installed build otherwise.
TipoBuild tipo_build();

// The folder of the program's own files (assets): in a development build the source
// tree named by the marker (the executable's folder when that is not a folder), else
// the executable's folder.
std::filesystem::path cartella_file_programma();

} // namespace quillmere::platform
