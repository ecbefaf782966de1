// The schema-less protobuf walker over any bytes, from any start and end.
#include "cartella_fuzz.h"
#include "settlement/protobuf_grezzo.h"

using namespace quillmere::settlement;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    if (n < 2) {
        return 0;
    }
    // The first two bytes choose where the walk starts and ends inside the rest.
    const auto buffer = quillmere::fuzz::come_testo(dati + 2, n - 2);
    const std::size_t inizio = buffer.empty() ? 0 : dati[0] % (buffer.size() + 1);
    const std::size_t fine = dati[1] == 0xFF ? std::string_view::npos : inizio + dati[1];
    const auto campi = _walk_protobuf_fields(buffer, inizio, fine);
    std::size_t visti = 0;
    visita_protobuf_fields(buffer, inizio, fine, [&](int numero, const ValoreProtobuf& v) {
        const auto* bytes = std::get_if<std::string_view>(&v);
        const bool dentro =
            bytes == nullptr || (bytes->data() >= buffer.data() &&
                                 bytes->data() + bytes->size() <= buffer.data() + buffer.size() &&
                                 bytes->size() <= LUNGHEZZA_PROTOBUF_MASSIMA);
        if (numero < 1 || numero > static_cast<int>(CAMPO_PROTOBUF_MASSIMO) || !dentro ||
            campi.count(numero) == 0) {
            __builtin_trap(); // a field the walker did not keep, or bytes outside the buffer
        }
        ++visti;
    });
    if (campi.size() > visti) {
        __builtin_trap();
    }
    const auto [valore, dopo] = _read_varint(buffer, inizio);
    if (dopo > buffer.size() || (dopo - inizio > 10 && inizio < buffer.size())) {
        __builtin_trap(); // a varint never reads more than ten bytes
    }
    (void)valore;
    return 0;
}
