#include "settlement/tabelle_fonti.h"

#include "base/log.h"
#include "base/testo.h"

namespace quillmere::settlement {

bool TabelleFonti::bloccata(std::string_view etichetta) const {
    const std::lock_guard blocco(mutex_);
    return fonti_http_bloccate_.contains(minuscolo_ascii(etichetta));
}

bool TabelleFonti::blocca(std::string_view etichetta) {
    const std::lock_guard blocco(mutex_);
    return fonti_http_bloccate_.insert(minuscolo_ascii(etichetta)).second;
}

void TabelleFonti::log_limitato(std::string_view etichetta, std::string_view riga) {
    const std::lock_guard blocco(mutex_);
    auto it = log_http_per_label_.find(etichetta);
    if (it == log_http_per_label_.end()) {
        it = log_http_per_label_.emplace(std::string(etichetta), 0).first;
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
    const auto it = futbol24_miss_cache_.find(chiave);
    return it != futbol24_miss_cache_.end() && it->second > ora;
}

void TabelleFonti::segna_miss_futbol24(std::string_view chiave,
                                       std::chrono::steady_clock::time_point scadenza) {
    const std::lock_guard blocco(mutex_);
    futbol24_miss_cache_.insert_or_assign(std::string(chiave), scadenza);
}

} // namespace quillmere::settlement
