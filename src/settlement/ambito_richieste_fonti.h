#pragma once

#include "http/trasferimento_curl.h"

#include <atomic>
#include <chrono>

namespace quillmere::settlement {

// One source asked about one session (every day, page and client it takes) has this long.
inline constexpr std::chrono::milliseconds SCADENZA_RICHIESTA_FONTE{30000};

// The bounds of the result-source requests made on this thread while the scope lives: a
// deadline, and the flag of whoever may cancel them (the settlement worker on close). The
// adapters need not carry them: every GET beneath the scope reads them. Scopes nest; an
// inner one keeps the outer flag and the earlier deadline.
class AmbitoRichiesteFonti final {
public:
    explicit AmbitoRichiesteFonti(std::chrono::milliseconds durata);
    explicit AmbitoRichiesteFonti(const std::atomic<bool>* annullata);
    ~AmbitoRichiesteFonti();
    AmbitoRichiesteFonti(const AmbitoRichiesteFonti&) = delete;
    AmbitoRichiesteFonti& operator=(const AmbitoRichiesteFonti&) = delete;

    // The bounds in force on the calling thread (none outside every scope).
    static http::Interruzione corrente();

private:
    http::Interruzione precedente_;
};

} // namespace quillmere::settlement
