#pragma once

#include <string>
#include <string_view>

namespace quillmere::stakes {

// Answers one request line of the command-line companion. The request is a JSON object
// {"quote": [2.1, 2.0], "budget": 100, "precisione": 1, "finestra": 5} (`precisione` defaults
// to 1, `finestra` to 5, an odds value may be null); the answer is one JSON line, without the
// line break, with the optimised split, or {"errore": "..."} when the request cannot be read.
std::string risposta_riga_stakes(std::string_view riga);

} // namespace quillmere::stakes
