#pragma once

#include "base/campi_json.h"

#include <optional>

namespace quillmere::board {

// Minutes ahead within which an event counts as starting soon (setting, default 60).
int minuti_inizio_vicino(const json& config);

// Whether the event starts between now and the setting's minutes from now, both included.
bool inizia_entro(std::optional<double> inizio_epoca, double adesso, const json& config);

} // namespace quillmere::board
