#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace quillmere::account {

// The most bytes a package may write when unpacked, counted as they are written.
inline constexpr std::uint64_t MASSIMO_ESTRATTO_BYTES = 1ULL << 30;

// Unpacks a verified package into `staging` (emptied first): the content of its root folder
// "Quillmere" when it has one, only plain files and folders, each entry no longer than it
// declares and all together at most `massimo` bytes really written. Then the unpacked tree
// must have its shape: a non-empty launcher, the runtime folder and its marker with a build
// later than `build_corrente`. Any failure removes what was written and raises
// ErroreAggiornamento.
void estrai_pacchetto(const std::filesystem::path& pacchetto, const std::filesystem::path& staging,
                      const std::string& nome_launcher, int build_corrente,
                      std::uint64_t massimo = MASSIMO_ESTRATTO_BYTES);

} // namespace quillmere::account
