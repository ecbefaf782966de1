#pragma once

#include "settlement/fonti_risultati.h"

#include <map>
#include <string>

namespace quillmere::settlement {

// Keeps each answer of the sources for the length of one settlement run: the sessions of a
// run mostly share their days, and a day's finished matches are asked and read once per
// source instead of once per session. A source that failed is not asked again in the run.
class FontiConMemoria final : public FontiRisultati {
public:
    explicit FontiConMemoria(FontiRisultati& fonti)
        : fonti_(fonti) {}

    std::vector<RigaFixture> fetch_fixtures_fonte(std::string_view fonte, const QDateTime& giorno,
                                                  const std::vector<int>& sport_ids,
                                                  const std::string& api_key,
                                                  const std::string& hint_match,
                                                  const std::string& hint_campionato) override;

private:
    FontiRisultati& fonti_;
    std::map<std::string, std::vector<RigaFixture>> memoria_;
};

} // namespace quillmere::settlement
