#pragma once

#include <string>
#include <string_view>

namespace quillmere::board {

// Outcome label with its Under/Over line: "Over 5,5" -> "O 5.5"; a bare "U" on the market
// "U/O 5.5" -> "U 5.5"; anything else unchanged ("?" when empty).
std::string _etichetta_esito_mercato(std::string_view esito, std::string_view mercato);

// True when the sport (key or "Sport - Campionato" label) has retirement rules that differ
// between bookmakers.
bool sport_con_rischio_ritiro(std::string_view sport);

} // namespace quillmere::board
