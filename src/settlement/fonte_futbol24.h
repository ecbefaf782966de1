#pragma once

#include "settlement/accesso_http_fonti.h"
#include "settlement/fonti_risultati.h"
#include "settlement/impostazioni_fonti.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::settlement {

inline constexpr std::chrono::seconds FUTBOL24_MISS_TTL_S{21600};
inline constexpr std::size_t FUTBOL24_MAX_URL = 20;
inline constexpr int MISS_CONSECUTIVI_FUTBOL24 = 12;

// Futbol24: guesses the two teams' pages from the match text, country by country, and reads
// the finished results out of the HTML. Fruitless hints are remembered for six hours.
class FonteFutbol24 final : public FonteRisultati {
public:
    FonteFutbol24(std::shared_ptr<AccessoHttpFonti> http, IndirizziFonte indirizzi);

    std::vector<RigaFixture> fixture_del_giorno(const RichiestaFonte& richiesta) override;

    std::vector<RigaFixture> fetch_fixtures_futbol24(const QDateTime& giorno,
                                                     const std::string& hint_match,
                                                     const std::string& hint_campionato);

private:
    std::shared_ptr<AccessoHttpFonti> http_;
    IndirizziFonte indirizzi_;
};

std::string _slug_futbol24(std::string_view nome);
std::vector<std::string> _slug_variants_futbol24(std::string_view nome);
// The priority countries of the league hint, then the rest, each once.
std::vector<std::string> _ordina_paesi_futbol24(std::string_view hint_campionato);

} // namespace quillmere::settlement
