#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace quillmere::settlement {

// At most this many error lines per source label; then one "silenziati" line.
inline constexpr int LOG_HTTP_MAX_PER_LABEL = 4;

// The result sources' tables that live as long as the program and are shared by every caller
// (the settlement worker, the register's buttons): blocked sources, log counters, the dates
// already warned about. One lock guards them all; every check-then-change happens under it.
class TabelleFonti final {
public:
    bool bloccata(std::string_view etichetta) const;

    // Adds the label to the blocked set; true when it was not there yet.
    bool blocca(std::string_view etichetta);

    // The line for a label as the rate limit decides: the line itself, the one
    // "silenziati" line, or nothing. Writes it under the lock so the counts stay exact.
    void log_limitato(std::string_view etichetta, std::string_view riga);

    // True the first time a (source, date) pair is seen.
    bool primo_avviso(std::string_view fonte, std::string_view data);

    // Futbol24's fruitless (day, match) keys: true while the key's expiry lies ahead.
    bool miss_futbol24(std::string_view chiave, std::chrono::steady_clock::time_point ora) const;
    void segna_miss_futbol24(std::string_view chiave,
                             std::chrono::steady_clock::time_point scadenza);

private:
    mutable std::mutex mutex_;
    std::set<std::string, std::less<>> fonti_http_bloccate_;
    std::map<std::string, int, std::less<>> log_http_per_label_;
    std::set<std::string, std::less<>> avvisi_;
    std::map<std::string, std::chrono::steady_clock::time_point, std::less<>> futbol24_miss_cache_;
};

} // namespace quillmere::settlement
