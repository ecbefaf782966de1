#pragma once

#include "account/sessione_auth.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

namespace quillmere::account {

// The folder of the session file: `Quillmere` in the per-user data folder (the temporary
// folder when it cannot be created), filled once from the former brand's folder.
std::filesystem::path _cartella_dati();

// Copies the former brand's files into `nuova` when it holds no session yet. Silent.
void _migra_appdata_da_legacy(const std::filesystem::path& vecchia,
                              const std::filesystem::path& nuova);

// Path of `sessione_lab.json` (creates the folder).
std::filesystem::path percorso_sessione();

// The remembered session {email, token, scade_il} with the token in the clear, or nothing.
std::optional<nlohmann::ordered_json> carica_sessione_locale();

// Remembers the session (token protected) or, when `ricorda` is false, forgets any.
void salva_sessione_locale(const SessioneAuth& sessione, bool ricorda);

// Removes the session file; a failure is ignored.
void cancella_sessione_locale();

} // namespace quillmere::account
