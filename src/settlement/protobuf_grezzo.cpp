#include "settlement/protobuf_grezzo.h"

namespace quillmere::settlement {

std::pair<std::uint64_t, std::size_t> _read_varint(std::string_view buffer, std::size_t pos) {
    std::uint64_t valore = 0;
    int spostamento = 0;
    while (pos < buffer.size() && spostamento <= 63) {
        const auto byte = static_cast<unsigned char>(buffer[pos++]);
        // The lowest seven bits come first: AC 02 gives 44 + (2 << 7) = 300. Shifts up to 63 allow
        // ten bytes.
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
    visita_protobuf_fields(buffer, inizio, fine, [&](int campo, const ValoreProtobuf& valore) {
        if (const auto* bytes = std::get_if<std::string_view>(&valore)) {
            campi[campo] = std::string(*bytes);
        } else {
            campi[campo] = std::get<std::uint64_t>(valore);
        }
    });
    return campi;
}

} // namespace quillmere::settlement
