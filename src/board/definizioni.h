#pragma once

#include "base/bookmaker/catalogo_bookmaker.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillmere::board {

// Static lists of known sports and markets, kept by hand in step with the scanner's own
// lists (module `vornic_definizioni`).
const std::vector<VoceDefinita>& SPORT_DISPONIBILI();
const std::vector<VoceDefinita>& MERCATI_DISPONIBILI();

// Grouped market categories and their labels.
inline constexpr std::string_view CATEGORIA_UO_ALTRI_SPORT = "U/O_ALTRI_SPORT";
inline constexpr std::string_view CATEGORIA_UO_INCROCIATO = "U/O_INCROCIATO";
// The grouped label of a grouped category key, or empty for any other key.
std::string etichetta_categoria_raggruppata(std::string_view chiave);

} // namespace quillmere::board
