#pragma once

#include "account/percorsi_aggiornamento.h"
#include "base/versione.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quillmere::account {

// A smaller package is refused.
inline constexpr std::uintmax_t DIMENSIONE_MINIMA_VALIDA_BYTES = 5242880;

// Digests of packages known to be corrupt (a build setting).
const std::set<std::string>& HASH_PACCHETTI_NOTI_CORRATTI();

// What a package must match, besides being a safe zip holding the launcher.
struct ControlliPacchetto {
    std::string sha256_atteso; // as the service published it
    std::set<std::string> hash_corrotti = HASH_PACCHETTI_NOTI_CORRATTI();
    std::string nome_launcher = NOME_LAUNCHER;
    // A package must carry a later build than this one, so that it never installs itself again.
    int build_corrente = VERSIONE_LAB;
};

// The build number in the text of an installation's marker ("... (build N)"), or nothing.
std::optional<int> build_da_marcatore(std::string_view testo);

// SHA-256 of a file, 64 lower-case hex characters; empty when it cannot be read.
std::string sha256_file(const std::filesystem::path& file);

// True for 64 hex characters (either case).
bool digest_valido(std::string_view testo);

// True when the file opens as a zip archive.
bool e_archivio_zip(const std::filesystem::path& file);

// An entry name that stays inside the folder it is unpacked into: not empty, not absolute,
// no drive letter or other ':', no ".." component (backslashes read as "/").
bool nome_voce_sicuro(std::string_view nome);

// The checks on a package already on disk, in order: known-bad digest, the published
// digest, a zip archive, every entry safe (a plain file or folder by its mode bits, whatever
// system made it), the launcher at the root or in the root folder "Quillmere" and not empty,
// the runtime's marker with a build later than the running one. Raises ErroreAggiornamento
// with the text for the user.
void verifica_contenuto_pacchetto(const std::filesystem::path& pacchetto,
                                  const ControlliPacchetto& controlli);

} // namespace quillmere::account
