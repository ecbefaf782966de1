#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace quillmere::settlement {

// One field as the walker keeps it: a varint or the bytes of a length-delimited value.
using CampoProtobuf = std::variant<std::uint64_t, std::string>;

// A base-128 varint at `pos`: the value and the next position. A truncated or over-long
// number gives what was gathered so far.
std::pair<std::uint64_t, std::size_t> _read_varint(std::string_view buffer, std::size_t pos);

// Reads fields from `inizio` to `fine` (the buffer's end when larger) without a schema and
// keeps the last value of each field number. Stops at the first thing it cannot trust and
// returns what it read before it.
std::map<int, CampoProtobuf> _walk_protobuf_fields(std::string_view buffer, std::size_t inizio,
                                                   std::size_t fine = std::string_view::npos);

} // namespace quillmere::settlement
