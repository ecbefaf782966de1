#pragma once

#include "partite_sim.h"

#include <string>
#include <vector>

#include <QDate>

namespace quillmere::sim {

// The answer bodies of each source for the matches of one day, written from the fields the
// client reads. `partite` holds only the matches of that day that the source knows.

// Diretta feed: "~"-separated records of "¬"-separated "key÷value" fields; "0" for none.
std::string corpo_diretta(const std::vector<const PartitaSim*>& partite);

// Livescore: {"Stages": [{"Snm", "Events": [...]}]} grouped by league.
std::string corpo_livescore(const std::vector<const PartitaSim*>& partite);

// FotMob: {"leagues": [{"name", "matches": [...]}]}.
std::string corpo_fotmob(const std::vector<const PartitaSim*>& partite);

// Sofascore: {"events": [...]}.
std::string corpo_sofascore(const std::vector<const PartitaSim*>& partite);

// API-Football: {"get", "parameters", "errors", "results", "response"}.
std::string corpo_api_football(const std::vector<const PartitaSim*>& partite, const QDate& data);

// API-Football refusing a request without key.
std::string corpo_api_senza_chiave();

// Sport slugs of each source, and back.
int sport_da_slug_livescore(const std::string& slug);
int sport_da_slug_sofascore(const std::string& slug);

} // namespace quillmere::sim
