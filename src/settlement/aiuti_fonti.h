#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QDate>
#include <QDateTime>

namespace quillmere::settlement {

inline constexpr const char* AGENTE_SEMPLICE =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Quillmere-Vornic";

// The calendar date a source queries for a day: its date in local time.
QDate data_calendario(const QDateTime& giorno);

// "YYYYMMDD" and "YYYY-MM-DD".
std::string data_compatta(const QDate& data);
std::string data_trattini(const QDate& data);

// Kick-off as ISO 8601 in local time with its offset, to the second; nothing for a count of
// seconds the clock cannot hold.
std::optional<std::string> kickoff_da_epoch(std::int64_t secondi);

// "YYYYMMDDhhmmss" (at least 14 digits) read as UTC; nothing otherwise.
std::optional<std::string> kickoff_da_utc_compatto(std::string_view cifre);

// ISO 8601 ("Z" read as UTC) converted to local time; nothing when it does not parse.
std::optional<std::string> kickoff_da_iso(std::string_view testo);

// Slugs of the sport ids, each once, in order; `predefinito` when none is known.
std::vector<std::string> slug_sofascore(const std::vector<int>& sport_ids);
std::vector<std::string> slug_livescore(const std::vector<int>& sport_ids);

// Back from a slug to the first sport id that has it (1 when unknown).
int sport_da_slug_sofascore(std::string_view slug);
int sport_da_slug_livescore(std::string_view slug);

// An integer score: a JSON integer, or a string of digits.
std::optional<long long> intero_json(const nlohmann::ordered_json& v);

// Non-empty string value of `chiave` in `o`.
std::optional<std::string> testo_json(const nlohmann::ordered_json& o, const char* chiave);

// `o[chiave]` when `o` is an object holding it; null otherwise.
const nlohmann::ordered_json& campo_json(const nlohmann::ordered_json& o, const char* chiave);

} // namespace quillmere::settlement
