#include "settlement/fixture.h"

namespace quillmere::settlement {

namespace {

nlohmann::ordered_json testo_o_null(const std::optional<std::string>& t) {
    return t ? nlohmann::ordered_json(*t) : nlohmann::ordered_json(nullptr);
}

template <class Riga> void scrivi_risultato(nlohmann::ordered_json& j, const Riga& r) {
    j["home"] = r.home;
    j["away"] = r.away;
    j["home_goals"] = r.home_goals;
    j["away_goals"] = r.away_goals;
}

} // namespace

nlohmann::ordered_json RigaFixture::in_json() const {
    nlohmann::ordered_json r;
    scrivi_risultato(r, *this);
    r["kickoff"] = testo_o_null(kickoff);
    r["fixture_id"] = fixture_id;
    r["sport_id"] = sport_id;
    r["fonte"] = fonte;
    return r;
}

std::optional<RigaFixture> RigaFixture::da_json(const nlohmann::ordered_json& j,
                                                std::string& errore) {
    if (!j.is_object()) {
        errore = "riga fixture non e' un oggetto";
        return std::nullopt;
    }
    RigaFixture r;
    for (const char* chiave : {"home", "away"}) {
        const auto it = j.find(chiave);
        if (it == j.end() || !it->is_string()) {
            errore = std::string("riga fixture senza '") + chiave + "' testuale";
            return std::nullopt;
        }
    }
    r.home = j["home"].get<std::string>();
    r.away = j["away"].get<std::string>();
    for (const char* chiave : {"home_goals", "away_goals"}) {
        const auto it = j.find(chiave);
        if (it == j.end() || !it->is_number_integer()) {
            errore = std::string("riga fixture senza '") + chiave + "' intero";
            return std::nullopt;
        }
    }
    r.home_goals = j["home_goals"].get<long long>();
    r.away_goals = j["away_goals"].get<long long>();
    if (const auto it = j.find("kickoff"); it != j.end() && !it->is_null()) {
        if (!it->is_string()) {
            errore = "'kickoff' deve essere un testo o null";
            return std::nullopt;
        }
        r.kickoff = it->get<std::string>();
    }
    if (const auto it = j.find("fixture_id"); it != j.end()) {
        if (!it->is_null() && !it->is_string() && !it->is_number_integer()) {
            errore = "'fixture_id' deve essere un testo, un intero o null";
            return std::nullopt;
        }
        r.fixture_id = *it;
    }
    if (const auto it = j.find("sport_id"); it != j.end() && !it->is_null()) {
        if (!it->is_number_integer()) {
            errore = "'sport_id' deve essere un intero";
            return std::nullopt;
        }
        r.sport_id = it->get<int>();
    }
    if (const auto it = j.find("fonte"); it != j.end() && !it->is_null()) {
        if (!it->is_string()) {
            errore = "'fonte' deve essere un testo";
            return std::nullopt;
        }
        r.fonte = it->get<std::string>();
    }
    return r;
}

std::optional<RigaFixture> riga_con_risultato(const std::optional<std::string>& casa,
                                              const std::optional<std::string>& ospiti,
                                              std::optional<long long> gol_casa,
                                              std::optional<long long> gol_ospiti) {
    if (!casa || !ospiti || !gol_casa || !gol_ospiti) {
        return std::nullopt;
    }
    RigaFixture r;
    r.home = *casa;
    r.away = *ospiti;
    r.home_goals = *gol_casa;
    r.away_goals = *gol_ospiti;
    return r;
}

nlohmann::ordered_json AbbinamentoFixture::in_json() const {
    nlohmann::ordered_json r;
    r["confidenza"] = confidenza;
    scrivi_risultato(r, *this);
    r["fixture_id"] = fixture_id;
    r["kickoff"] = testo_o_null(kickoff);
    r["sport_id"] = sport_id;
    r["fonte"] = fonte;
    return r;
}

} // namespace quillmere::settlement
