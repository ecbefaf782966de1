#pragma once

#include "settlement/accesso_http_fonti.h"
#include "settlement/fonti_risultati.h"
#include "settlement/impostazioni_fonti.h"

#include <memory>
#include <string_view>

namespace quillmere::settlement {

// The Diretta/Flashscore feed: finished matches of one day (seven days back to tomorrow)
// and one sport. The access token goes in a header and never into the log.
class FonteDiretta final : public FonteRisultati {
public:
    FonteDiretta(std::shared_ptr<AccessoHttpFonti> http, IndirizziFonte indirizzi,
                 std::string token);

    // `richiesta.sport_ids` holds the one sport asked (the dispatcher loops over them).
    std::vector<RigaFixture> fixture_del_giorno(const RichiestaFonte& richiesta) override;

    std::vector<RigaFixture> fetch_fixtures_diretta(const QDateTime& giorno, int sport_id = 1);

private:
    std::shared_ptr<AccessoHttpFonti> http_;
    IndirizziFonte indirizzi_;
    std::string token_;
};

// Records "~", fields "¬", key and value "÷"; only finished records (AB "3") with both
// names and integer scores.
std::vector<RigaFixture> _parse_feed_diretta(std::string_view corpo, int sport_id);

} // namespace quillmere::settlement
