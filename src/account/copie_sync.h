#pragma once

#include "portfolio/documento.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::account {

// Why a copy received from the service must not be applied: the checks of a loaded file
// (amounts, stakes, owner), and an empty copy where the file holds a portfolio, which would
// wipe it without a word. Empty when it can be applied.
std::vector<std::string> motivi_copia_rifiutata(const nlohmann::ordered_json& ricevuta,
                                                const portfolio::Documento& locale,
                                                std::string_view proprietario);

// Keeps a refused copy beside the portfolio file as "<name>.ricevuto-non-valido-AAAAMMGG-
// HHMMSS.json"; its path, or nothing (with a log line) when it cannot be written.
std::optional<std::filesystem::path>
conserva_copia_rifiutata(const std::filesystem::path& portafoglio,
                         const nlohmann::ordered_json& ricevuta);

// The file as it was before a copy from the service replaced or merged into it,
// "<name>.prima-del-sync.json" beside it, one copy replaced at each such pull; nothing when
// there is no file yet. Throws std::runtime_error when it cannot be written.
void conserva_prima_del_sync(const std::filesystem::path& portafoglio,
                             const portfolio::Documento& locale);

// The reason, in the user's words, of a failure of the data folder (the portfolio, its base or
// its copies could not be written or read); nothing for any other failure.
std::optional<std::string> motivo_disco(const std::exception& errore);

} // namespace quillmere::account
