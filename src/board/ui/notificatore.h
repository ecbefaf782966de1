#pragma once

#include "base/campi_json.h"

namespace quillmere::board {

// Notifies the user of a new opportunity (sound and, when enabled, the bookmakers' pages).
class Notificatore {
public:
    virtual ~Notificatore() = default;
    virtual void _segnala_opportunita(const json& surebet) = 0;
};

} // namespace quillmere::board
