#pragma once

#include <algorithm>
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

// A field as the visitor sees it: the bytes of a length-delimited value stay in the buffer.
using ValoreProtobuf = std::variant<std::uint64_t, std::string_view>;

inline constexpr std::uint64_t CAMPO_PROTOBUF_MASSIMO = 500;
inline constexpr std::uint64_t LUNGHEZZA_PROTOBUF_MASSIMA = 8000;

// A base-128 varint at `pos`: the value and the next position. A truncated or over-long
// number gives what was gathered so far.
std::pair<std::uint64_t, std::size_t> _read_varint(std::string_view buffer, std::size_t pos);

// Calls `visita(numero, valore)` for each field from `inizio` to `fine` (the buffer's end when
// larger), in order, and stops at the first thing it cannot trust. A length-delimited value may
// run past `fine`, never past the buffer.
template <typename Visita>
void visita_protobuf_fields(std::string_view buffer, std::size_t inizio, std::size_t fine,
                            Visita&& visita) {
    fine = std::min(fine, buffer.size());
    std::size_t pos = inizio;
    while (pos < fine) {
        const auto [tag, dopo_tag] = _read_varint(buffer, pos);
        pos = dopo_tag;
        const std::uint64_t numero = tag >> 3;
        if (pos >= fine || numero == 0 || numero > CAMPO_PROTOBUF_MASSIMO) {
            return;
        }
        const auto campo = static_cast<int>(numero);
        const auto tipo = tag & 7;
        if (tipo == 0) {
            const auto [valore, dopo] = _read_varint(buffer, pos);
            visita(campo, ValoreProtobuf(valore));
            pos = dopo;
        } else if (tipo == 2) {
            const auto [lunghezza, dopo] = _read_varint(buffer, pos);
            if (lunghezza > LUNGHEZZA_PROTOBUF_MASSIMA || lunghezza > buffer.size() - dopo) {
                return;
            }
            visita(campo, ValoreProtobuf(buffer.substr(dopo, lunghezza)));
            pos = dopo + lunghezza;
        } else if (tipo == 1) {
            pos += 8;
        } else if (tipo == 5) {
            pos += 4;
        } else {
            return;
        }
    }
}

// The visitor's fields with the last value of each field number, the bytes copied.
std::map<int, CampoProtobuf> _walk_protobuf_fields(std::string_view buffer, std::size_t inizio,
                                                   std::size_t fine = std::string_view::npos);

} // namespace quillmere::settlement
