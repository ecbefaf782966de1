#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace quillmere::feed {

// A stream cursor is "$" (end of the stream), "0-0" or digits, a hyphen and digits, each
// half a whole number of 64 bits.
// `testo` is taken as it is: callers trim blanks and line ends first.
bool id_cursore_valido(std::string_view testo);

// The (milliseconds, sequence) pair of an entry ID; nothing when it is not of that form
// or does not fit.
std::optional<std::pair<std::uint64_t, std::uint64_t>> coppia_id(std::string_view id);

// True only when both IDs are comparable and `a` comes after `b`.
bool id_maggiore(std::string_view a, std::string_view b);

} // namespace quillmere::feed
