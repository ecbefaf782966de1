#pragma once

#include "settlement/fonti_risultati.h"

#include <map>
#include <memory>

namespace quillmere::settlement {

// Source names the cascade knows.
inline constexpr std::string_view FONTE_DIRETTA = "diretta";
inline constexpr std::string_view FONTE_LIVESCORE = "livescore";
inline constexpr std::string_view FONTE_FOTMOB = "fotmob";
inline constexpr std::string_view FONTE_SOFASCORE = "sofascore";
inline constexpr std::string_view FONTE_AISCORE = "aiscore";
inline constexpr std::string_view FONTE_FUTBOL24 = "futbol24";
inline constexpr std::string_view FONTE_SCOREMER = "scoremer";
inline constexpr std::string_view FONTE_APISPORTS = "apisports";
inline constexpr std::string_view FONTE_RAPIDAPI = "rapidapi";

// Dispatches a source name to its adapter: Diretta once per sport, football-only sources
// skipped for other sports without any request, the page sources given the hints and the
// API sources the key; unknown names and failures give an empty list.
class RegistroFonti final : public FontiRisultati {
public:
    // Registers the adapter of a source name ("apisports" also serves "api-sports").
    void registra(std::string_view nome, std::unique_ptr<FonteRisultati> fonte);

    std::vector<RigaFixture> fetch_fixtures_fonte(std::string_view fonte, const QDateTime& giorno,
                                                  const std::vector<int>& sport_ids,
                                                  const std::string& api_key,
                                                  const std::string& hint_match,
                                                  const std::string& hint_campionato) override;

private:
    std::map<std::string, std::unique_ptr<FonteRisultati>, std::less<>> fonti_;
};

} // namespace quillmere::settlement
