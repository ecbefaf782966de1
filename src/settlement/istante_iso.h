#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <QDateTime>

namespace quillmere::settlement {

// An instant read from ISO 8601 text, with the UTC offset it was written with.
struct IstanteIso {
    std::int64_t microsecondi_utc = 0; // since the Unix epoch
    int scarto_secondi = 0;            // UTC offset as written (0 for "Z" or none)

    QDateTime in_qdatetime() const;
};

// "YYYY-MM-DD[(T| )HH:MM[:SS[.ffffff]]][Z|±HH[:MM]|±HHMM]"; a time without offset is UTC.
// Nothing for anything else, or for a date or time out of range.
std::optional<IstanteIso> leggi_istante_iso(std::string_view testo);

} // namespace quillmere::settlement
