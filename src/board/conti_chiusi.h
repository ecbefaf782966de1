#pragma once

#include "base/campi_json.h"
#include "board/alternative.h"

#include <set>
#include <string>

namespace quillmere::board {

// Bookmakers whose account the user marked closed.
using BookChiusi = std::set<std::string, std::less<>>;

// The account preference for closed accounts: a leg whose main bookmaker is closed takes, when
// one exists, an alternative at equivalent odds that is not closed, not dropped and not the main
// bookmaker of another leg (account holders first, by the account key); the closed one becomes
// an alternative. Odds never change in value. True when some leg changed.
bool evita_conti_chiusi(json& surebet, const BookChiusi& chiusi, const MappaSaldi& saldi);

} // namespace quillmere::board
