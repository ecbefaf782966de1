#pragma once

#include "account/percorsi_aggiornamento.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace quillmere::account {

// A smaller package is refused.
inline constexpr std::uintmax_t DIMENSIONE_MINIMA_VALIDA_BYTES = 5242880;

// Digests of packages known to be corrupt (a build setting).
const std::set<std::string>& _HASH_PACCHETTI_NOTI_CORRATTI();

// What a package must match, besides being a safe zip holding the launcher.
struct ControlliPacchetto {
    std::string sha256_atteso; // as the service published it
    std::set<std::string> hash_corrotti = _HASH_PACCHETTI_NOTI_CORRATTI();
    std::string nome_launcher = NOME_LAUNCHER;
};

// SHA-256 of a file, 64 lower-case hex characters; empty when it cannot be read.
std::string sha256_file(const std::filesystem::path& file);

// True for 64 hex characters (either case).
bool digest_valido(std::string_view testo);

// True when the file opens as a zip archive.
bool e_archivio_zip(const std::filesystem::path& file);

// An entry name that stays inside the folder it is unpacked into: not empty, not absolute,
// no drive letter or other ':', no ".." component (backslashes read as "/").
bool _nome_voce_sicuro(std::string_view nome);

// The checks on a package already on disk, in order: known-bad digest, the published
// digest, a zip archive, every entry safe (no symbolic link), the launcher at the root or
// in the root folder "Quillmere". Raises ErroreAggiornamento with the text for the user.
void verifica_contenuto_pacchetto(const std::filesystem::path& pacchetto,
                                  const ControlliPacchetto& controlli);

} // namespace quillmere::account
