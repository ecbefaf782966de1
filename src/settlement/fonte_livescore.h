#pragma once

#include "settlement/accesso_http_fonti.h"
#include "settlement/fonti_risultati.h"
#include "settlement/impostazioni_fonti.h"

#include <memory>

namespace quillmere::settlement {

// Livescore's daily listing, one request per sport slug; finished events only.
class FonteLivescore final : public FonteRisultati {
public:
    FonteLivescore(std::shared_ptr<AccessoHttpFonti> http, IndirizziFonte indirizzi);

    std::vector<RigaFixture> fixture_del_giorno(const RichiestaFonte& richiesta) override;

    std::vector<RigaFixture> fetch_fixtures_livescore(const QDateTime& giorno,
                                                      const std::vector<int>& sport_ids = {1});

private:
    std::shared_ptr<AccessoHttpFonti> http_;
    IndirizziFonte indirizzi_;
};

// The finished events of one answer (`Stages[].Events[]`).
std::vector<RigaFixture> parse_livescore(const nlohmann::ordered_json& risposta, int sport_id);

} // namespace quillmere::settlement
