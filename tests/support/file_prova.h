#pragma once

#include <filesystem>
#include <string>

namespace quillmere::test {

// The whole file as bytes; empty when it cannot be read.
std::string leggi_file(const std::filesystem::path& percorso);

// Replaces the file with `testo`, byte for byte, making its folders first.
void scrivi_file(const std::filesystem::path& percorso, const std::string& testo);

} // namespace quillmere::test
