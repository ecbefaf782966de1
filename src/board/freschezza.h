#pragma once

#include "base/campi_json.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace quillmere::board {

// When the board last saw a price arrive, in its own clock: a message that carries a
// price confirms it, whether it moved or not.
struct ConfermaQuota {
    double il = 0.0;
    // First seen in the snapshot at start: how long the price stood before is unknown,
    // so the age is a lower bound.
    bool dal_ripristino = false;
};
// By (outcome, bookmaker), as the price-change memory.
using MemoriaConferme = std::map<std::pair<std::string, std::string>, ConfermaQuota>;

// Every leg and live alternative of a full message confirms its price at `adesso`. A snapshot
// value only fills prices not seen before: it says nothing of when they were last checked.
void registra_conferme(MemoriaConferme& memoria, const json& surebet, double adesso,
                       bool dal_ripristino);

// Seconds since the price was confirmed; nothing when the board never saw it.
std::optional<double> eta_quota(const MemoriaConferme& memoria,
                                const std::pair<std::string, std::string>& coppia, double adesso);

// The one age every view shows: seconds from the confirmation to `adesso`, never below zero.
double eta_conferma(const ConfermaQuota& conferma, double adesso);

// "12s", "3min", "2h", "1g"; "≥" before a lower bound.
std::string testo_eta_quota(double secondi, bool limite_inferiore = false);

// Whether the age reached the warning threshold, in minutes (default when missing or bad).
bool eta_oltre_soglia(double secondi, const json& config);
double soglia_freschezza_secondi(const json& config);

// The board hides rows whose oldest leg's price is older than this (setting
// `nascondi_quote_vecchie_minuti`); 0 when the setting is off, missing or bad.
double eta_massima_quote_secondi(const json& config);

// The oldest age among the legs in play, with its lower-bound flag; nothing without legs seen.
struct EtaPiuVecchia {
    double secondi = 0.0;
    bool limite_inferiore = false;
    std::string bookmaker;
};
std::optional<EtaPiuVecchia> eta_gamba_piu_vecchia(const MemoriaConferme& memoria,
                                                   const json& surebet, double adesso);

} // namespace quillmere::board
