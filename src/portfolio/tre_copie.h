#pragma once

#include "portfolio/documento.h"

#include <string>
#include <vector>

namespace quillmere::portfolio {

// One record of a list as the base, the local and the remote copy hold it (nullptr where a
// copy does not have it).
struct TreCopie {
    std::string chiave;
    const Documento* base = nullptr;
    const Documento* locale = nullptr;
    const Documento* remoto = nullptr;
};

// The records of three copies of one list, matched by their text `id` (a record without one
// by its whole text; a repeated key by its occurrence): the remote list's order first, then
// what only the local list holds in its order, then what only the base holds.
std::vector<TreCopie> confronta_tre_copie(const Documento& base, const Documento& locale,
                                          const Documento& remoto);

// The copy of a record that a merge keeps: the side that changed it, the remote copy when both
// did; a change beats a removal; nullptr when it is gone.
const Documento* scelta_a_tre(const Documento* base, const Documento* locale,
                              const Documento* remoto);

} // namespace quillmere::portfolio
