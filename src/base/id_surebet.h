#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace quillmere::base {

// The identity a surebet carries in its `id`: a non-empty string as it is, a number as its
// JSON text ("7", "1.5"); nothing for any other value, an empty string or no `id`. The board
// row, the portfolio session and emergency coverage all key the surebet by it, so a mark
// made from a row is found again by the coverage of that row.
std::optional<std::string> id_surebet(const nlohmann::ordered_json& surebet);

} // namespace quillmere::base
