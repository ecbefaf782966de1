/*
 * Builds JSON messages for tests from plain structs, with keys in the order they are inserted. The
 * stake result starts from the legs of the surebet message, so both agree on outcome, bookmaker
 * and odds.
 */
#include "support/surebet_prova.h"

namespace quillmere::test {

nlohmann::ordered_json surebet_prova(const SurebetProva& s) {
    nlohmann::ordered_json r = nlohmann::ordered_json::object();
    if (s.id) {
        r["id"] = *s.id;
    }
    r["match"] = s.match;
    if (s.sport) {
        r["sport"] = *s.sport;
    }
    r["mercato"] = s.mercato;
    r["mercato_etichetta"] = s.mercato_etichetta;
    if (s.commence_time) {
        r["commence_time"] = *s.commence_time;
    }
    // Set before the loop, so a surebet without legs still has an empty list.
    r["gambe"] = nlohmann::ordered_json::array();
    for (const auto& g : s.gambe) {
        r["gambe"].push_back({{"esito", g.esito}, {"bookmaker", g.bookmaker}, {"quota", g.quota}});
    }
    return r;
}

nlohmann::ordered_json risultato_prova(const SurebetProva& surebet,
                                       const std::vector<StakeProva>& stake) {
    nlohmann::ordered_json gambe = surebet_prova(surebet)["gambe"];
    // Legs and stakes pair up by position: with two legs and one stake the second leg gets no
    // "stake", and surplus stakes are dropped.
    for (std::size_t i = 0; i < gambe.size() && i < stake.size(); ++i) {
        gambe[i]["stake"] = stake[i].stake;
        // An empty list is not null, so it is written.
        if (!stake[i].quote_disponibili.is_null()) {
            gambe[i]["quote_disponibili"] = stake[i].quote_disponibili;
        }
    }
    return {{"gambe", gambe}};
}

nlohmann::ordered_json linea_prova(const std::string& bookmaker, double quota,
                                   const std::string& url) {
    return {{"bookmaker", bookmaker}, {"quota", quota}, {"url", url}};
}

} // namespace quillmere::test
