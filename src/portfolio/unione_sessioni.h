#pragma once

#include "portfolio/documento.h"
#include "portfolio/unione.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace quillmere::portfolio {

struct UnioneSessioni {
    Documento sessioni = Documento::array();
    // Sessions kept whole from one side after a conflict: their movements come from that side.
    std::map<std::string, Lato, std::less<>> movimenti_da;
    // Sessions of the base that are gone: their movements go with them.
    std::set<std::string, std::less<>> rimosse;
    std::vector<ConflittoSessione> conflitti;
};

// The three-way merge of the `sessioni` lists.
UnioneSessioni unisci_sessioni(const Documento& base, const Documento& locale,
                               const Documento& remoto);

} // namespace quillmere::portfolio
