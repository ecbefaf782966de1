#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace quillmere::settlement {

// One finished match as a result source returns it.
struct RigaFixture {
    std::string home;
    std::string away;
    long long home_goals = 0;
    long long away_goals = 0;
    std::optional<std::string> kickoff; // ISO 8601 local time with offset, or none
    nlohmann::ordered_json fixture_id;  // the source's own id: string, integer or null
    int sport_id = 1;
    std::string fonte;

    nlohmann::ordered_json in_json() const;

    // Reads a row record; home, away and both scores are required. On failure returns
    // nothing and puts the reason in `errore`.
    static std::optional<RigaFixture> da_json(const nlohmann::ordered_json& riga,
                                              std::string& errore);
};

// A finished match's row with its teams and final score filled; nothing when any is missing.
std::optional<RigaFixture> riga_con_risultato(const std::optional<std::string>& casa,
                                              const std::optional<std::string>& ospiti,
                                              std::optional<long long> gol_casa,
                                              std::optional<long long> gol_ospiti);

// The fixture a session was matched to; `home` and its goals are always the session's first
// team, whatever order the source listed them in.
struct AbbinamentoFixture {
    double confidenza = 0.0; // 0-1, three decimals
    std::string home;
    std::string away;
    long long home_goals = 0;
    long long away_goals = 0;
    nlohmann::ordered_json fixture_id;
    std::optional<std::string> kickoff;
    int sport_id = 1;
    std::string fonte;

    nlohmann::ordered_json in_json() const;
};

} // namespace quillmere::settlement
