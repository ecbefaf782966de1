#pragma once

#include "settlement/accesso_http_fonti.h"
#include "settlement/fonti_risultati.h"
#include "settlement/impostazioni_fonti.h"

#include <memory>

namespace quillmere::settlement {

// FotMob's matches of a day (football only); finished matches only.
class FonteFotmob final : public FonteRisultati {
public:
    FonteFotmob(std::shared_ptr<AccessoHttpFonti> http, IndirizziFonte indirizzi);

    std::vector<RigaFixture> fixture_del_giorno(const RichiestaFonte& richiesta) override;

    std::vector<RigaFixture> fetch_fixtures_fotmob(const QDateTime& giorno);

private:
    std::shared_ptr<AccessoHttpFonti> http_;
    IndirizziFonte indirizzi_;
};

// The finished matches of one answer (`leagues[].matches[]`).
std::vector<RigaFixture> parse_fotmob(const nlohmann::ordered_json& risposta);

} // namespace quillmere::settlement
