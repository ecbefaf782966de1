#pragma once

#include "partite_sim.h"

#include <string>
#include <vector>

namespace quillmere::sim {

// AiScore's day message: a protobuf with the day's teams (id, name, logo) and matches (id,
// sport, the two team ids, packed scores, kick-off, status 8 = finished).
std::string corpo_aiscore(const std::vector<const PartitaSim*>& partite);

// The 15-character id ([a-z0-9]) AiScore would give a team or a match.
std::string id_aiscore(const std::string& chiave);

} // namespace quillmere::sim
