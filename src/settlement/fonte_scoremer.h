#pragma once

#include "settlement/accesso_http_fonti.h"
#include "settlement/fonti_risultati.h"
#include "settlement/impostazioni_fonti.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::settlement {

inline constexpr std::size_t MAX_URL_SCOREMER = 8;

// Scoremer: the league pages the hints point to, then the two teams' pages; results of any
// date. A page reporting a blocked address disables the source until the program ends.
class FonteScoremer final : public FonteRisultati {
public:
    FonteScoremer(std::shared_ptr<AccessoHttpFonti> http, IndirizziFonte indirizzi);

    std::vector<RigaFixture> fixture_del_giorno(const RichiestaFonte& richiesta) override;

    std::vector<RigaFixture> fetch_fixtures_scoremer(const QDateTime& giorno,
                                                     const std::string& hint_match,
                                                     const std::string& hint_campionato);

private:
    std::shared_ptr<AccessoHttpFonti> http_;
    IndirizziFonte indirizzi_;
};

std::vector<std::string> scoremer_league_urls_da_hint(std::string_view hint_campionato,
                                                      std::string_view hint_match);
std::vector<std::string> _scoremer_team_slugs(std::string_view nome);

// Score rows of a Scoremer page (home, "h : a", away in three table cells).
std::vector<RigaFixture> _parse_scoremer_score_rows(std::string_view pagina);

} // namespace quillmere::settlement
