#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmere {

// A key of a filter list with its display label.
struct VoceDefinita {
    std::string chiave;
    std::string etichetta;
};

// Entries from key and label pairs; a null label is the key itself.
std::vector<VoceDefinita>
voci_definite(std::initializer_list<std::pair<const char*, const char*>> voci);

// The static list of known bookmakers, kept by hand in step with the scanner's own list
// (module `vornic_definizioni`).
const std::vector<VoceDefinita>& BOOKMAKER_DISPONIBILI();
// The static bookmaker list without the hidden bookmakers, in the same order.
const std::vector<VoceDefinita>& BOOKMAKER_SELEZIONABILI();
// Bookmakers whose surebets are never shown and that no checklist lists.
const std::vector<std::string>& BOOKMAKER_NASCOSTI();

bool bookmaker_nascosto(std::string_view chiave);

// The label of a key in a static list, or empty when the list lacks it.
std::string etichetta_statica(const std::vector<VoceDefinita>& lista, std::string_view chiave);

// The label of a bookmaker key: the static list's, else the key, "?" for an empty key.
std::string etichetta_book(const std::string& chiave);

} // namespace quillmere
