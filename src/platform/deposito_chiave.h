#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <vector>

namespace quillmere::platform {

// Where the master key of the protected secrets lives (not on Windows, where the
// system protects them). `automatico`: the Secret Service when one answers within a
// short time-out, else the key file; `file`: only the key file (tests, and
// QUILLMERE_DEPOSITO_CHIAVE=file in the environment).
enum class DepositoChiave { automatico, file };

inline constexpr std::size_t LUNGHEZZA_CHIAVE = 32;
using ChiaveSegreti = std::array<unsigned char, LUNGHEZZA_CHIAVE>;

// Name of the key file in the data folder; readable only by the user.
inline constexpr const char* NOME_FILE_CHIAVE = "chiave_segreti.key";

void imposta_deposito_chiave(DepositoChiave deposito);
DepositoChiave deposito_chiave();

// The key to protect with, created on first use; nothing when no store works.
std::optional<ChiaveSegreti> chiave_per_proteggere();

// Every key that may have protected an older secret, the preferred one first.
std::vector<ChiaveSegreti> chiavi_per_sproteggere();

} // namespace quillmere::platform
