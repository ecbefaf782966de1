#include "settlement/protobuf_grezzo.h"

#include <algorithm>

namespace quillmere::settlement {

namespace {

constexpr int CAMPO_MASSIMO = 500;
constexpr std::uint64_t LUNGHEZZA_MASSIMA = 8000;

} // namespace

std::pair<std::uint64_t, std::size_t> _read_varint(std::string_view buffer, std::size_t pos) {
    std::uint64_t valore = 0;
    int spostamento = 0;
    while (pos < buffer.size() && spostamento <= 63) {
        const auto byte = static_cast<unsigned char>(buffer[pos++]);
        valore |= static_cast<std::uint64_t>(byte & 0x7F) << spostamento;
        if ((byte & 0x80) == 0) {
            break;
        }
        spostamento += 7;
    }
    return {valore, pos};
}

std::map<int, CampoProtobuf> _walk_protobuf_fields(std::string_view buffer, std::size_t inizio,
                                                   std::size_t fine) {
    std::map<int, CampoProtobuf> campi;
    fine = std::min(fine, buffer.size());
    std::size_t pos = inizio;
    while (pos < fine) {
        const auto [tag, dopo_tag] = _read_varint(buffer, pos);
        pos = dopo_tag;
        if (pos >= fine) {
            break;
        }
        const std::uint64_t numero = tag >> 3;
        if (numero == 0 || numero > CAMPO_MASSIMO) {
            break;
        }
        const auto campo = static_cast<int>(numero);
        const auto tipo = tag & 7;
        if (tipo == 0) {
            const auto [valore, dopo] = _read_varint(buffer, pos);
            campi[campo] = valore;
            pos = dopo;
        } else if (tipo == 2) {
            const auto [lunghezza, dopo] = _read_varint(buffer, pos);
            // The value may run past `fine`, never past the buffer.
            if (lunghezza > LUNGHEZZA_MASSIMA || lunghezza > buffer.size() - dopo) {
                break;
            }
            campi[campo] = std::string(buffer.substr(dopo, lunghezza));
            pos = dopo + lunghezza;
        } else if (tipo == 1) {
            pos += 8;
        } else if (tipo == 5) {
            pos += 4;
        } else {
            break;
        }
    }
    return campi;
}

} // namespace quillmere::settlement
