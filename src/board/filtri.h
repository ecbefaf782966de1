#pragma once

#include "base/campi_json.h"

#include <optional>
#include <string>

namespace quillmere::board {

// Market filter key of a surebet: its `mercato_categoria_filtro`, else its raw `mercato`;
// empty when it has neither.
std::string _categoria_mercato(const json& surebet);

// Canonical sport key of a value such as "Calcio - Serie A"; nothing for an empty value.
std::optional<std::string> _normalizza_chiave_sport(const std::string& valore);

// Sport key of a surebet; empty when it has none.
std::string _sport_per_filtro(const json& surebet);

// True when the row may be shown, given the surebet (legs after the account preference),
// the real profit percentage of its stakes and the configuration.
bool _riga_passa_filtri(const json& surebet, double profitto_reale_pct, const json& config);
// The two halves of the same: the profit against the minimum, and what the surebet alone decides
// (sport, market, bookmakers), which no stake changes.
double soglia_profitto_minimo(const json& config);
bool passa_soglia_profitto(double profitto_reale_pct, double soglia);
bool passa_filtri_surebet(const json& surebet, const json& config);
// The settings `passa_filtri_surebet` reads: while they and the surebet stay, so does its answer.
json impostazioni_filtri_surebet(const json& config);

// Cleans and completes the known lists and labels of the filters at start.
// Returns true when the configuration changed and must be saved once.
bool _precarica_elenchi_filtro(json& config);

// Appends a value seen in a surebet to one of the `..._noti` lists.
// Returns true when the list grew and the configuration must be saved.
bool _registra_valore_osservato(json& config, const std::string& chiave_config,
                                const std::string& valore);

// Live discovery for a surebet that adds or updates a row: its sport, its market category
// (with the label) and every bookmaker of its legs and alternatives.
// Returns true when the configuration changed and must be saved.
bool registra_valori_surebet(json& config, const json& surebet);

} // namespace quillmere::board
