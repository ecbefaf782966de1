#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>

namespace quillmere::base {

// The configuration record: one JSON object, shared by reference between the main
// window and the panels that edit it.
using Config = nlohmann::ordered_json;

inline constexpr const char* NOME_FILE_CONFIG = "vornic_config_lab.json";

// The record with its 39 keys and their defaults, in the order of the file.
const Config& valori_default();

// The data folder, created when missing; in an installed build the one-time migration
// from the executable's folder runs first. Throws std::runtime_error when neither the
// per-user folder nor the temporary folder can be created.
std::filesystem::path _cartella_base();

// The folder of the running executable.
std::filesystem::path _cartella_exe();

// Full path of `vornic_config_lab.json` in the data folder, fixed at first use (it is
// worked out again only when LOCALAPPDATA or the executable's folder changes, as in tests).
std::filesystem::path PERCORSO_CONFIG();

// A complete record (every default key present, unknown keys of the file kept); each
// call returns a new object. Never throws: a missing or unreadable file gives the
// defaults. A `risultati_api_key` found in the file is moved into protected storage;
// the record carries the key in clear, in memory only.
Config carica();

// Replaces the file whole with `config` (atomic). The API key goes to protected storage
// and the file holds it as an empty string. Throws std::runtime_error when the file
// cannot be written; the caller's record keeps its values.
void salva(const Config& config);

// Copies the files of an older installation from `sorgente` to `destinazione` once
// (nothing when the destination already holds a configuration); originals stay.
void migra_da_cartella_exe(const std::filesystem::path& sorgente,
                           const std::filesystem::path& destinazione);

} // namespace quillmere::base
