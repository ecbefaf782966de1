#pragma once

#include <string_view>

namespace quillmere::settlement {

// What tells apart sides that share a club name and that the name rules leave out or fold
// away: a women's side, a youth side (with its age limit when given), a reserve side, and the
// dropped word "City", "United" or "Town". Two names whose markers differ are different teams
// whatever their similarity.
struct MarcatoriSquadra final {
    bool donne = false;
    bool giovanili = false;
    int eta = 0; // age limit of a youth side (U19 gives 19), 0 when not given
    bool riserve = false;
    std::string_view distintiva; // "city", "united" or "town"; empty when none

    static MarcatoriSquadra di(std::string_view nome);

    // True when the two names can be the same team.
    bool compatibili(const MarcatoriSquadra& altro) const;
};

} // namespace quillmere::settlement
