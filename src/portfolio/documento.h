#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::portfolio {

// The portfolio of one account: `version`, `conti`, `sessioni`, `movimenti`, `_sync_versione`,
// in that order. Every record inside keeps its keys in the order they were written.
using Documento = nlohmann::ordered_json;

// Session states.
inline constexpr std::string_view STATO_APERTA = "aperta";
inline constexpr std::string_view STATO_PARZIALE = "parziale";
inline constexpr std::string_view STATO_COMPLETA = "completa";
inline constexpr std::string_view STATO_SPEZZATA = "spezzata";
inline constexpr std::string_view STATO_ANNULLATA = "annullata";
inline constexpr std::string_view STATO_LIQUIDATA = "liquidata";

// Leg states.
inline constexpr std::string_view GAMBA_IN_ATTESA = "in_attesa";
inline constexpr std::string_view GAMBA_PIAZZATA = "piazzata";
inline constexpr std::string_view GAMBA_NON_FATTA = "non_fatta";

// `aperta`, `completa`, `parziale`, `spezzata`: placed stakes count as committed.
bool stato_aperto(std::string_view stato);
// The open states plus `annullata`: a new mark on the same surebet joins the session.
bool stato_riusabile(std::string_view stato);

// A fresh empty document (`version` 1, `_sync_versione` 0).
Documento documento_vuoto();

// First 12 lower-case hex characters of a random UUID.
std::string _nuovo_id();

// Sets `stato` of one session from its legs; a settled session keeps its state.
void _ricalcola_stato_sessione(Documento& sessione);

// Gives a document built by a caller the top-level keys the operations write into, so that no
// key is added while they hold references inside it.
void assicura_struttura(Documento& documento);

// Fills missing leg ids and realigns the states of sessions not settled.
// True when it changed anything.
bool _migra_documento(Documento& documento);

} // namespace quillmere::portfolio
