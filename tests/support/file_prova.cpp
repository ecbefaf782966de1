/*
 * Reads and writes whole test files in binary mode, so line endings pass through unchanged.
 */
#include "support/file_prova.h"

#include <fstream>
#include <sstream>

namespace quillmere::test {

std::string leggi_file(const std::filesystem::path& percorso) {
    std::ifstream in(percorso, std::ios::binary);
    std::ostringstream testo;
    testo << in.rdbuf();
    return testo.str();
}

void scrivi_file(const std::filesystem::path& percorso, const std::string& testo) {
    // A bare file name has no parent path, so there is no folder to make.
    if (percorso.has_parent_path()) {
        std::filesystem::create_directories(percorso.parent_path());
    }
    std::ofstream(percorso, std::ios::binary | std::ios::trunc) << testo;
}

} // namespace quillmere::test
