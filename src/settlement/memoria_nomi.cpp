/*
 * Caches prepared names and parsed times under their raw text.
 */
#include "settlement/memoria_nomi.h"

#include "base/tempo_iso.h"
#include "base/testo.h"
#include "settlement/vornic_esiti.h"

namespace quillmere::settlement {

void MemoriaNomi::inizia_ricerca() {
    // Emptying happens only here because nome returns references into the map, which later
    // insertions leave valid.
    if (dimensione() > capienza_) {
        nomi_.clear();
        istanti_.clear();
    }
}

const NomeConfronto& MemoriaNomi::nome(const std::string& grezzo) {
    const auto trovato = nomi_.find(grezzo);
    if (trovato != nomi_.end()) {
        return trovato->second;
    }
    return nomi_.try_emplace(grezzo, normalizza_nome(grezzo)).first->second;
}

std::optional<std::int64_t> MemoriaNomi::istante(const std::string& iso) {
    const auto trovato = istanti_.find(iso);
    if (trovato != istanti_.end()) {
        return trovato->second;
    }
    const auto t = base::microsecondi_da_iso(rifila(iso), base::SenzaOffset::utc);
    // Unreadable times are stored too, as an empty optional, so they are not parsed again.
    istanti_.try_emplace(iso, t);
    return t;
}

} // namespace quillmere::settlement
