#pragma once

#include "base/campi_json.h"

#include <vector>

namespace quillmere::board {

// Notifies the user of a new opportunity (sound and, when enabled, the bookmakers' pages).
class Notificatore {
public:
    virtual ~Notificatore() = default;
    virtual void _segnala_opportunita(const json& surebet) = 0;
    // Opportunities that arrived together, in arrival order; by default each one in turn.
    virtual void _segnala_opportunita_insieme(const std::vector<json>& surebet) {
        for (const json& s : surebet) {
            _segnala_opportunita(s);
        }
    }
};

} // namespace quillmere::board
