#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace quillmere::sim {

// Sources the simulator answers for.
inline const std::vector<std::string> FONTI_SIM = {"diretta",   "livescore", "fotmob",
                                                   "sofascore", "apisports", "rapidapi",
                                                   "aiscore",   "futbol24",  "scoremer"};
// The sources of a minor football league: only the team and league pages.
inline const std::vector<std::string> FONTI_PAGINE = {"futbol24", "scoremer"};

// One finished match the simulator knows.
struct PartitaSim {
    std::string home;
    std::string away;
    std::int64_t kickoff = 0; // seconds since the epoch
    long long home_goals = 0;
    long long away_goals = 0;
    int sport_id = 1;
    std::string campionato;
    std::string paese = "Finland"; // where Futbol24 files both teams
    std::set<std::string> fonti;   // the sources that know it
    std::string id;                // stable id of the match, the same in every source
    // Matches given as finished are always listed; derived ones only once they are over.
    bool gia_finita = true;
};

// Reads a JSON list of {"home", "away", "kickoff", "home_goals", "away_goals", "sport_id",
// "campionato"?, "fonti"?}. Throws std::runtime_error naming the entry and the field at fault.
std::vector<PartitaSim> carica_partite(const std::string& percorso);

// The matches of the surebets that the scanner simulator publishes with `seme` at `ritmo`
// messages a second from `inizio`: every event once, with a final score that depends only
// on the seed and the teams. Sports no source follows are left out; niche football is known
// to the page sources only.
std::vector<PartitaSim> partite_da_drussel(std::uint64_t seme, long long messaggi, double ritmo,
                                           double inizio);

} // namespace quillmere::sim
