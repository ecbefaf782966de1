#include "settlement/liquidazione_automatica.h"

#include "base/campi_json.h"
#include "base/testo.h"
#include "settlement/ambito_richieste_fonti.h"
#include "settlement/registro_fonti.h"

#include <algorithm>

#include <QDate>

namespace quillmere::settlement {

namespace {

// A blank setting becomes "auto", while an unknown name is kept as it is and reaches the default
// chain at the end of catena_fonti.
std::string provider_normalizzato(std::string_view provider) {
    const std::string p = minuscolo_ascii(rifila(provider));
    return p.empty() ? "auto" : p;
}

bool provider_api(const std::string& p) {
    return p == FONTE_APISPORTS || p == FONTE_RAPIDAPI;
}

// Starting from an explicit array makes an empty set come out as [] and not as null.
nlohmann::ordered_json lista(const InsiemeEtichette& s) {
    auto r = nlohmann::ordered_json::array();
    for (const auto& e : s) {
        r.push_back(e);
    }
    return r;
}

} // namespace

nlohmann::ordered_json RisultatoLiquidazione::in_json() const {
    nlohmann::ordered_json r;
    r["esiti_vincenti"] = lista(esiti_vincenti);
    r["esiti_rimborsati"] = lista(esiti_rimborsati);
    r["risultato_match"] = risultato_match;
    r["confidenza"] = confidenza;
    return r;
}

// The chosen source comes first and the others serve as fallbacks, but "diretta", "apisports" and
// "rapidapi" stand alone, so a miss there ends the search.
std::vector<std::string> catena_fonti(std::string_view provider, std::string_view api_key) {
    const std::string p = provider_normalizzato(provider);
    const auto s = [](std::initializer_list<std::string_view> nomi) {
        return std::vector<std::string>(nomi.begin(), nomi.end());
    };
    if (p == "diretta") {
        return s({"diretta"});
    }
    if (p == "livescore") {
        return s(
            {"livescore", "diretta", "fotmob", "sofascore", "aiscore", "futbol24", "scoremer"});
    }
    if (p == "fotmob") {
        return s(
            {"fotmob", "diretta", "livescore", "sofascore", "aiscore", "futbol24", "scoremer"});
    }
    if (p == "sofascore") {
        return s(
            {"sofascore", "diretta", "livescore", "fotmob", "aiscore", "futbol24", "scoremer"});
    }
    if (p == "aiscore") {
        return s(
            {"aiscore", "diretta", "livescore", "fotmob", "sofascore", "futbol24", "scoremer"});
    }
    if (p == "futbol24") {
        return s(
            {"futbol24", "aiscore", "diretta", "livescore", "fotmob", "sofascore", "scoremer"});
    }
    if (p == "scoremer") {
        return s(
            {"scoremer", "aiscore", "futbol24", "diretta", "livescore", "fotmob", "sofascore"});
    }
    if (p == "apisports") {
        return s({"apisports"});
    }
    if (p == "rapidapi") {
        return s({"rapidapi"});
    }
    // Reached by "auto" and by unknown names: seven sources, or nine with a key, the two keyed
    // ones last so that they are asked only after the others found nothing.
    auto catena =
        s({"diretta", "livescore", "fotmob", "sofascore", "aiscore", "futbol24", "scoremer"});
    if (!rifila(api_key).empty()) {
        catena.emplace_back("apisports");
        catena.emplace_back("rapidapi");
    }
    return catena;
}

std::optional<RisultatoLiquidazione>
prova_liquidazione_automatica(const nlohmann::ordered_json& sessione, std::string_view api_key,
                              FontiRisultati& fonti, std::string_view provider, double soglia,
                              MemoriaNomi* memoria) {
    const std::string p = provider_normalizzato(provider);
    const bool chiave_presente = !rifila(api_key).empty();
    if (provider_api(p) && !chiave_presente) {
        return std::nullopt;
    }
    const std::string sport = testo_campo(sessione, "sport");
    const std::vector<int> sport_ids = sport_ids_da_sessione(sport);
    if (provider_api(p) && std::find(sport_ids.begin(), sport_ids.end(), 1) == sport_ids.end()) {
        return std::nullopt;
    }
    const std::string match = testo_campo(sessione, "match");
    const std::string campionato = estrai_campionato_da_sport(sport);
    const std::string commence = testo_campo(sessione, "commence_time");
    const std::string chiave(api_key);

    // Each calendar day once per source, in the order the days are given.
    std::vector<QDateTime> giorni;
    std::vector<QDate> date;
    for (const auto& g : giorni_da_chiedere(commence)) {
        const QDate d = g.toLocalTime().date();
        if (std::find(date.begin(), date.end(), d) == date.end()) {
            date.push_back(d);
            giorni.push_back(g);
        }
    }

    for (const auto& fonte : catena_fonti(p, api_key)) {
        std::vector<RigaFixture> righe;
        // A source that drips its answers costs this session no more than its deadline.
        const AmbitoRichiesteFonti scadenza(SCADENZA_RICHIESTA_FONTE);
        for (const auto& g : giorni) {
            auto del_giorno =
                fonti.fetch_fixtures_fonte(fonte, g, sport_ids, chiave, match, campionato);
            std::move(del_giorno.begin(), del_giorno.end(), std::back_inserter(righe));
        }
        if (righe.empty()) {
            continue;
        }
        const auto abbinata = memoria != nullptr
                                  ? abbina_fixture(match, commence, righe, *memoria, soglia)
                                  : abbina_fixture(match, commence, righe, soglia);
        if (!abbinata) {
            continue;
        }
        // The first match ends the search, even when its score decides nothing.
        const auto esito =
            esito_sessione_automatico(abbinata->home_goals, abbinata->away_goals, sessione);
        RisultatoLiquidazione r;
        r.esiti_vincenti = esito.esiti_vincenti;
        r.esiti_rimborsati = esito.esiti_rimborsati;
        r.confidenza = abbinata->confidenza;
        auto& m = r.risultato_match;
        m["home"] = abbinata->home;
        m["away"] = abbinata->away;
        m["home_goals"] = abbinata->home_goals;
        m["away_goals"] = abbinata->away_goals;
        m["fonte"] = abbinata->fonte.empty() ? fonte : abbinata->fonte;
        m["confidenza"] = abbinata->confidenza;
        m["fixture_id"] = abbinata->fixture_id;
        m["sport_id"] = abbinata->sport_id;
        return r;
    }
    return std::nullopt;
}

} // namespace quillmere::settlement
