#pragma once

#include "settlement/accesso_http_fonti.h"
#include "settlement/fonti_risultati.h"
#include "settlement/impostazioni_fonti.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace quillmere::settlement {

// AiScore's day feed: one protobuf message for the whole day, read without a schema.
class FonteAiscore final : public FonteRisultati {
public:
    FonteAiscore(std::shared_ptr<AccessoHttpFonti> http, IndirizziFonte indirizzi);

    std::vector<RigaFixture> fixture_del_giorno(const RichiestaFonte& richiesta) override;

    std::vector<RigaFixture> fetch_fixtures_aiscore(const QDateTime& giorno);

private:
    std::shared_ptr<AccessoHttpFonti> http_;
    IndirizziFonte indirizzi_;
};

// The computer's UTC offset now as "HH:MM", "-HH:MM" west of Greenwich.
std::string fuso_aiscore();

// Team id → name, from every "id … Name:(" run in the raw message.
std::map<std::string, std::string> nomi_squadre_aiscore(std::string_view messaggio);

// The finished matches of a day message whose two teams have a name.
std::vector<RigaFixture> parse_aiscore(std::string_view messaggio);

} // namespace quillmere::settlement
