#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QDateTime>

namespace quillmere::base {

using Istante = std::chrono::system_clock::time_point;

// The fields of an ISO 8601 timestamp as written and, when given, its UTC offset.
struct TempoIso {
    int anno = 0, mese = 0, giorno = 0, ora = 0, minuto = 0, secondo = 0, microsecondi = 0;
    std::optional<int> offset_secondi;
};

// "YYYY-MM-DD" or "YYYYMMDD", then optionally "T" or " " and "HH[:MM[:SS[.f...]]]" (or
// "HH[MM[SS]]"), then optionally "Z", "z", "±HH", "±HH:MM" or "±HHMM". Nothing for anything
// else or for a date, time or offset out of range.
std::optional<TempoIso> leggi_tempo_iso(std::string_view testo);

// How a time written without an offset is read: as UTC or as the local time of this machine.
enum class SenzaOffset { utc, locale };

// Microseconds since the Unix epoch; nothing when unreadable or, read as local time, when
// the local clock never shows it.
std::optional<std::int64_t> microsecondi_da_iso(std::string_view testo, SenzaOffset senza_offset);

// The same as an instant; nothing also outside the range the clock holds.
std::optional<Istante> istante_da_iso(std::string_view testo, SenzaOffset senza_offset);

// The same as a QDateTime kept in the offset it was written with (UTC for "Z" or "+00:00",
// and for no offset read as UTC; local time for no offset read as local); invalid when
// unreadable. Millisecond precision.
QDateTime data_ora_da_iso(std::string_view testo, SenzaOffset senza_offset);

// Local time with the local UTC offset, to the second: 2026-08-09T21:05:33+02:00.
std::string testo_iso_locale(Istante istante);

// Now, in the same form.
std::string ora_iso_locale();

// Local midnight at the start of a day, and the last microsecond of that day.
std::optional<Istante> inizio_giorno_locale(int anno, int mese, int giorno);
std::optional<Istante> fine_giorno_locale(int anno, int mese, int giorno);

} // namespace quillmere::base
