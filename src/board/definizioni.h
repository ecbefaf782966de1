#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmere::board {

// A key of a filter list with its display label.
struct VoceDefinita {
    std::string chiave;
    std::string etichetta;
};

// Static lists of known sports, markets and bookmakers, kept by hand in step with
// the scanner's own lists (module `vornic_definizioni`).
const std::vector<VoceDefinita>& SPORT_DISPONIBILI();
const std::vector<VoceDefinita>& MERCATI_DISPONIBILI();
const std::vector<VoceDefinita>& BOOKMAKER_DISPONIBILI();
// The static bookmaker list without the hidden bookmakers, in the same order.
const std::vector<VoceDefinita>& BOOKMAKER_SELEZIONABILI();
// Bookmakers whose surebets are never shown and that no checklist lists.
const std::vector<std::string>& BOOKMAKER_NASCOSTI();

bool bookmaker_nascosto(std::string_view chiave);

// Grouped market categories and their labels.
inline constexpr std::string_view CATEGORIA_UO_ALTRI_SPORT = "U/O_ALTRI_SPORT";
inline constexpr std::string_view CATEGORIA_UO_INCROCIATO = "U/O_INCROCIATO";
// The grouped label of a grouped category key, or empty for any other key.
std::string etichetta_categoria_raggruppata(std::string_view chiave);

// The label of a key in a static list, or empty when the list lacks it.
std::string etichetta_statica(const std::vector<VoceDefinita>& lista, std::string_view chiave);

} // namespace quillmere::board
