#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace quillmere::board {

// Name of the address parameter that carries the odds to highlight on a bookmaker's page.
inline constexpr std::string_view PARAMETRO_EVIDENZIA = "sb-evidenzia";

// The odds as the highlight value: the shortest text that reads back as the same number
// ("2.05", "2.0"), a whole JSON integer without decimals ("2"). Empty when there are no odds.
std::string testo_quota_evidenziazione(const nlohmann::ordered_json& quota);

// The address to open for a leg: the odds go into the query before the fragment when the
// address has one (single-page sites break when their route is touched), otherwise they are
// appended as "#sb-evidenzia=...". Exactly one highlight parameter is ever present.
std::string _url_con_evidenziazione(std::string_view url, const nlohmann::ordered_json& quota);

} // namespace quillmere::board
