#pragma once

#include "settlement/accesso_http_fonti.h"
#include "settlement/fonti_risultati.h"
#include "settlement/impostazioni_fonti.h"

#include <memory>

namespace quillmere::settlement {

// Sofascore's scheduled events of a day, one request per sport slug through the
// browser-like path; a date no slug answers for is warned about once per run.
class FonteSofascore final : public FonteRisultati {
public:
    FonteSofascore(std::shared_ptr<AccessoHttpFonti> http, IndirizziFonte indirizzi);

    std::vector<RigaFixture> fixture_del_giorno(const RichiestaFonte& richiesta) override;

    std::vector<RigaFixture> fetch_fixtures_sofascore(const QDateTime& giorno,
                                                      const std::vector<int>& sport_ids = {1});

private:
    std::shared_ptr<AccessoHttpFonti> http_;
    IndirizziFonte indirizzi_;
};

// The finished events of one answer's `events`.
std::vector<RigaFixture> parse_sofascore(const nlohmann::ordered_json& eventi, int sport_id);

} // namespace quillmere::settlement
