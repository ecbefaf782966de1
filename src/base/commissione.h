#pragma once

#include "base/vornic_config.h"

#include <string_view>

// Exchange commission: the share of the net winnings an exchange keeps. Every figure of a win
// goes through these functions, so that with no commission it is the plain stake x odds.
namespace quillmere::base {

// Key of the configuration: bookmaker key to its commission in percent (absent: 0).
inline constexpr const char* CHIAVE_COMMISSIONI = "commissioni_book";

// A commission as a percent in [0, 100); anything else (not finite, negative) counts as 0 and
// 100 or more is held just below 100, where a win still pays back the stake.
double commissione_valida(double percentuale);

// 1 + (odds - 1) x (1 - c). With no commission, or odds not above 0, the odds themselves:
// the same double, not a value recomputed from them.
double quota_netta(double quota, double commissione_pct);

// What a won stake pays back net of the commission: stake x net odds (stake x odds with none).
double ritorno_netto(double stake, double quota, double commissione_pct);

// The bookmaker's commission in percent from a `commissioni_book` table; 0 when not set.
double commissione_in_tabella(const Config& tabella, std::string_view bookmaker);
// The same from the configuration record.
double commissione_book(const Config& config, std::string_view bookmaker);

// Sets (or, at 0, removes) a bookmaker's commission in the configuration record.
void imposta_commissione_book(Config& config, std::string_view bookmaker, double percentuale);

} // namespace quillmere::base
