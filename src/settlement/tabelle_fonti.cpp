#include "settlement/tabelle_fonti.h"

#include "base/log.h"
#include "base/testo.h"

namespace quillmere::settlement {

bool TabelleFonti::bloccata(std::string_view etichetta) const {
    const std::lock_guard blocco(mutex_);
    return FONTI_HTTP_BLOCCATE.contains(minuscolo_ascii(etichetta));
}

bool TabelleFonti::blocca(std::string_view etichetta) {
    const std::lock_guard blocco(mutex_);
    return FONTI_HTTP_BLOCCATE.insert(minuscolo_ascii(etichetta)).second;
}

void TabelleFonti::log_limitato(std::string_view etichetta, std::string_view riga) {
    const std::lock_guard blocco(mutex_);
    auto it = LOG_HTTP_PER_LABEL.find(etichetta);
    if (it == LOG_HTTP_PER_LABEL.end()) {
        it = LOG_HTTP_PER_LABEL.emplace(std::string(etichetta), 0).first;
    }
    int& scritte = it->second;
    if (scritte < LOG_HTTP_MAX_PER_LABEL) {
        log_riga(riga);
        ++scritte;
    } else if (scritte == LOG_HTTP_MAX_PER_LABEL) {
        log_riga("[vornic_esiti] " + std::string(etichetta) +
                 ": ulteriori errori HTTP silenziati in questa sessione");
        ++scritte;
    }
}

bool TabelleFonti::primo_avviso(std::string_view fonte, std::string_view data) {
    const std::lock_guard blocco(mutex_);
    return avvisi_.insert(std::string(fonte) + "|" + std::string(data)).second;
}

bool TabelleFonti::miss_futbol24(std::string_view chiave,
                                 std::chrono::steady_clock::time_point ora) const {
    const std::lock_guard blocco(mutex_);
    const auto it = FUTBOL24_MISS_CACHE.find(chiave);
    return it != FUTBOL24_MISS_CACHE.end() && it->second > ora;
}

void TabelleFonti::segna_miss_futbol24(std::string_view chiave,
                                       std::chrono::steady_clock::time_point scadenza) {
    const std::lock_guard blocco(mutex_);
    FUTBOL24_MISS_CACHE.insert_or_assign(std::string(chiave), scadenza);
}

} // namespace quillmere::settlement
