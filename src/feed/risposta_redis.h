#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillmere::feed {

// One decoded reply. Strings are kept as the bytes the server sent (UTF-8 text).
struct RispostaRedis {
    enum class Tipo { stringa, stato, errore, intero, nulla, array };

    Tipo tipo = Tipo::nulla;
    std::string testo; // stringa, stato, errore
    std::int64_t intero = 0;
    std::vector<RispostaRedis> elementi; // array

    bool e_nulla() const { return tipo == Tipo::nulla; }
    bool e_array() const { return tipo == Tipo::array; }
    bool e_errore() const { return tipo == Tipo::errore; }
    bool e_testo() const { return tipo == Tipo::stringa || tipo == Tipo::stato; }
};

} // namespace quillmere::feed
