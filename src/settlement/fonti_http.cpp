/*
 * Wires the result sources to their HTTP access. One function builds the access object from a curl
 * client, a browser-like client and new tables; the other builds a registry and adds a source for
 * each address that is set. The registered sources hold the same access object, so they share its
 * clients and tables.
 */
#include "settlement/fonti_http.h"

#include "settlement/fonte_aiscore.h"
#include "settlement/fonte_api_football.h"
#include "settlement/fonte_diretta.h"
#include "settlement/fonte_fotmob.h"
#include "settlement/fonte_futbol24.h"
#include "settlement/fonte_livescore.h"
#include "settlement/fonte_scoremer.h"
#include "settlement/fonte_sofascore.h"

namespace quillmere::settlement {

std::shared_ptr<AccessoHttpFonti> crea_accesso_http_fonti() {
    return std::make_shared<AccessoHttpFonti>(
        std::make_shared<ClientCurlFonti>(),
        std::shared_ptr<ClientHttpFonti>(crea_client_browser()), std::make_shared<TabelleFonti>());
}

std::unique_ptr<RegistroFonti> crea_registro_fonti_http(const ImpostazioniFonti& f,
                                                        std::shared_ptr<AccessoHttpFonti> http) {
    auto registro = std::make_unique<RegistroFonti>();
    // An empty address means the source is never built, and the registry has no entry under its
    // name. The same rule holds for each block below.
    if (!f.diretta.base.empty()) {
        registro->registra(FONTE_DIRETTA,
                           std::make_unique<FonteDiretta>(http, f.diretta, f.token_diretta));
    }
    if (!f.livescore.base.empty()) {
        registro->registra(FONTE_LIVESCORE, std::make_unique<FonteLivescore>(http, f.livescore));
    }
    if (!f.fotmob.base.empty()) {
        registro->registra(FONTE_FOTMOB, std::make_unique<FonteFotmob>(http, f.fotmob));
    }
    if (!f.sofascore.base.empty()) {
        registro->registra(FONTE_SOFASCORE, std::make_unique<FonteSofascore>(http, f.sofascore));
    }
    if (!f.aiscore.base.empty()) {
        registro->registra(FONTE_AISCORE, std::make_unique<FonteAiscore>(http, f.aiscore));
    }
    if (!f.futbol24.base.empty()) {
        registro->registra(FONTE_FUTBOL24, std::make_unique<FonteFutbol24>(http, f.futbol24));
    }
    if (!f.scoremer.base.empty()) {
        registro->registra(FONTE_SCOREMER, std::make_unique<FonteScoremer>(http, f.scoremer));
    }
    // The two API-Football entries use one class. Each gets the whole settings and its own
    // registry name, which is what tells the two instances apart; here the switch is a plain
    // address string, not an IndirizziFonte.
    if (!f.url_apisports.empty()) {
        registro->registra(FONTE_APISPORTS, std::make_unique<FonteApiFootball>(
                                                http, f, std::string(FONTE_APISPORTS)));
    }
    if (!f.url_rapidapi.empty()) {
        registro->registra(FONTE_RAPIDAPI, std::make_unique<FonteApiFootball>(
                                               http, f, std::string(FONTE_RAPIDAPI)));
    }
    return registro;
}

} // namespace quillmere::settlement
