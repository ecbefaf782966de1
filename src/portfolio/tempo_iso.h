#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::portfolio {

using Istante = std::chrono::system_clock::time_point;

// Now in local time with the local UTC offset, to the second: 2026-08-09T21:05:33+02:00.
std::string _ora_iso();

// The same form for a given instant.
std::string testo_iso_locale(Istante istante);

// What a stored timestamp holds: the fields as written and, when given, the UTC offset.
struct TempoIso {
    int anno = 0, mese = 0, giorno = 0, ora = 0, minuto = 0, secondo = 0, microsecondi = 0;
    std::optional<int> offset_secondi;
};

// ISO 8601 date or date and time, with or without an offset; a trailing "Z" is "+00:00".
std::optional<TempoIso> leggi_tempo_iso(std::string_view testo);

// The instant of a stored time; without an offset the fields are taken as UTC or as local time.
enum class SenzaOffset { utc, locale };
std::optional<Istante> istante_da_iso(std::string_view testo, SenzaOffset senza_offset);

// Local midnight at the start of a day, and the last microsecond of that day.
std::optional<Istante> inizio_giorno_locale(int anno, int mese, int giorno);
std::optional<Istante> fine_giorno_locale(int anno, int mese, int giorno);

} // namespace quillmere::portfolio
