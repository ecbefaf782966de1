/*
 * Works out how many stream entries were removed before a reader at a given cursor could get to
 * them. The stream's state is first read from a flat Redis reply into an InfoStream, then compared
 * with the cursor. The result is an exact count when the number of entries up to the cursor is
 * usable, and a range otherwise.
 */
#include "feed/accorciamento_stream.h"

#include "feed/id_stream.h"

#include <algorithm>

namespace quillmere::feed {

std::optional<InfoStream> leggi_info_stream(const RispostaRedis& risposta) {
    if (!risposta.e_array()) {
        return std::nullopt;
    }
    InfoStream info;
    int trovati = 0;
    // The reply alternates names and values, so the loop steps by two; a last name without a value
    // is ignored.
    for (std::size_t i = 0; i + 1 < risposta.elementi.size(); i += 2) {
        const std::string& nome = risposta.elementi[i].testo;
        const RispostaRedis& valore = risposta.elementi[i + 1];
        if (nome == "length" && valore.tipo == RispostaRedis::Tipo::intero) {
            // A negative count becomes 0 before the cast, which would otherwise wrap it to a huge
            // unsigned number.
            info.lunghezza = static_cast<std::uint64_t>(std::max<std::int64_t>(0, valore.intero));
            ++trovati;
        } else if (nome == "entries-added" && valore.tipo == RispostaRedis::Tipo::intero) {
            info.voci_aggiunte =
                static_cast<std::uint64_t>(std::max<std::int64_t>(0, valore.intero));
            ++trovati;
        } else if (nome == "last-generated-id" && valore.e_testo()) {
            info.ultimo_generato = valore.testo;
            ++trovati;
        } else if (nome == "first-entry" && valore.e_array() && !valore.elementi.empty()) {
            info.prima_voce = valore.elementi[0].testo;
        }
    }
    // The first entry isn't counted among the three required fields, because an empty stream has
    // none.
    return trovati == 3 ? std::optional<InfoStream>(info) : std::nullopt;
}

std::optional<VociPerse> voci_perse(const std::string& cursore, const InfoStream& info,
                                    std::optional<std::uint64_t> voci_fino_al_cursore) {
    // Entries after the cursor can be gone only when the stream now starts after it (or holds
    // nothing) and some entries were taken out.
    const bool inizia_dopo = !info.prima_voce || id_maggiore(*info.prima_voce, cursore);
    // With 100 entries added and 40 still held, 60 were taken out. The comparison keeps the
    // unsigned subtraction from wrapping.
    const std::uint64_t tolte =
        info.voci_aggiunte > info.lunghezza ? info.voci_aggiunte - info.lunghezza : 0;
    if (!coppia_id(cursore) || !inizia_dopo || tolte == 0) {
        return std::nullopt;
    }
    // No entry precedes this cursor, so the count up to it is 0 whatever the caller passed, and
    // every removed entry was missed.
    if (cursore == "0-0") {
        voci_fino_al_cursore = 0;
    }
    if (voci_fino_al_cursore && *voci_fino_al_cursore <= tolte) {
        // The stream starts after the cursor, so the entries up to it are among those removed.
        // With 60 removed and 45 up to the cursor, exactly 15 were lost. A count above the removed
        // total contradicts this and falls through to the range.
        const std::uint64_t esatte = tolte - *voci_fino_al_cursore;
        if (esatte == 0) {
            return std::nullopt;
        }
        return VociPerse{esatte, esatte};
    }
    // The cursor may have been the last entry taken out, or any before it.
    return VociPerse{0, tolte};
}

} // namespace quillmere::feed
