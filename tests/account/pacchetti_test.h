#pragma once

#include "support/file_prova.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillmere::test {

// One entry of a test archive.
struct VoceZip {
    std::string nome;
    std::string contenuto;
    bool collegamento = false; // a symbolic link to `contenuto`, by its mode bits
    bool eseguibile = false;
    int sistema = 3; // the "made by" system of the entry (3: Unix)
    bool compressa = false;
    std::uint32_t modo = 0; // the mode bits instead of those above
};

// Rewrites the size that entry `nome` declares once unpacked, in both of its headers.
bool dichiara_dimensione(const std::filesystem::path& zip, const std::string& nome,
                         std::uint32_t dimensione);

// The runtime's marker of an installation of build `build`, under `radice`.
VoceZip marcatore_build(int build, const std::string& radice = {});

// `n` bytes that do not compress (the same for the same seed).
std::string byte_casuali(std::size_t n, unsigned seme = 1);

// Writes a zip of stored entries to `percorso`; false when libzip fails.
bool scrivi_zip(const std::filesystem::path& percorso, const std::vector<VoceZip>& voci);

// The bytes of a zip with these entries plus `riempitivo` bytes in `_internal/dati.bin`, so
// that it passes the minimum size.
std::string zip_in_memoria(std::vector<VoceZip> voci, std::size_t riempitivo = 5500000);

std::string sha256_di(const std::string& dati);

} // namespace quillmere::test
