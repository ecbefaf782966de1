#pragma once

#include "settlement/accesso_http_fonti.h"
#include "settlement/fonti_risultati.h"
#include "settlement/impostazioni_fonti.h"

#include <memory>
#include <string>
#include <string_view>

namespace quillmere::settlement {

// API-Football with the user's own key, directly (API-Sports) and/or through the RapidAPI
// gateway, as the provider says ("auto", "apisports" or "rapidapi"). The key is never logged.
class FonteApiFootball final : public FonteRisultati {
public:
    FonteApiFootball(std::shared_ptr<AccessoHttpFonti> http, const ImpostazioniFonti& impostazioni,
                     std::string provider);

    std::vector<RigaFixture> fixture_del_giorno(const RichiestaFonte& richiesta) override;

    std::vector<RigaFixture> fetch_fixtures_api(std::string_view api_key, const QDateTime& giorno,
                                                std::string_view provider);

private:
    std::shared_ptr<AccessoHttpFonti> http_;
    std::string url_apisports_;
    std::string url_rapidapi_;
    std::string host_rapidapi_;
    std::string provider_;
};

// The rows of one answer's `response`, with `fonte` as given.
std::vector<RigaFixture> _parse_fixtures_payload(const nlohmann::ordered_json& risposta,
                                                 const std::string& fonte);

} // namespace quillmere::settlement
