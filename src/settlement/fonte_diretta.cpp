#include "settlement/fonte_diretta.h"

#include "base/log.h"
#include "base/testo.h"
#include "settlement/aiuti_fonti.h"

#include <algorithm>
#include <map>

namespace quillmere::settlement {

namespace {

constexpr std::string_view SEP_RECORD = "~";
constexpr std::string_view SEP_CAMPO = "\xC2\xAC";  // ¬
constexpr std::string_view SEP_VALORE = "\xC3\xB7"; // ÷

// Empty pieces are kept: "a~b~" gives "a", "b" and "", and an empty text gives one empty piece.
std::vector<std::string_view> dividi(std::string_view testo, std::string_view sep) {
    std::vector<std::string_view> parti;
    size_t inizio = 0;
    while (true) {
        const size_t pos = testo.find(sep, inizio);
        if (pos == std::string_view::npos) {
            parti.push_back(testo.substr(inizio));
            return parti;
        }
        parti.push_back(testo.substr(inizio, pos - inizio));
        inizio = pos + sep.size();
    }
}

// Eighteen digits stay below the long long limit of about 9.2e18, so stoll cannot overflow on text
// accepted here.
bool solo_cifre(std::string_view s) {
    return !s.empty() && s.size() <= 18 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Nine digits at most, so the largest value is 999999999 and fits a 32-bit int; a signed text such
// as "-1" is refused.
std::optional<long long> intero(std::string_view s) {
    const std::string_view t = rifila(s);
    if (!solo_cifre(t) || t.size() > 9) {
        return std::nullopt;
    }
    return std::stoll(std::string(t));
}

std::optional<RigaFixture> riga_da_record(std::string_view record, int sport_id) {
    std::map<std::string_view, std::string_view> campi;
    for (const auto campo : dividi(record, SEP_CAMPO)) {
        const size_t pos = campo.find(SEP_VALORE);
        if (pos != std::string_view::npos) {
            // emplace keeps the first value when a key repeats within a record.
            campi.emplace(campo.substr(0, pos), campo.substr(pos + SEP_VALORE.size()));
        }
    }
    const auto valore = [&campi](std::string_view chiave) {
        const auto it = campi.find(chiave);
        return it == campi.end() ? std::string_view() : it->second;
    };
    if (valore("AB") != "3") {
        return std::nullopt;
    }
    const auto casa = intero(valore("AG"));
    const auto ospiti = intero(valore("AH"));
    if (valore("AE").empty() || valore("AF").empty() || !casa || !ospiti) {
        return std::nullopt;
    }
    RigaFixture r;
    r.home = std::string(valore("AE"));
    r.away = std::string(valore("AF"));
    r.home_goals = *casa;
    r.away_goals = *ospiti;
    if (const auto ad = valore("AD"); solo_cifre(ad)) {
        r.kickoff = kickoff_da_epoch(std::stoll(std::string(ad)));
    }
    const auto id = valore("AA");
    // A record without an id gets a JSON null rather than an empty string.
    r.fixture_id = id.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(std::string(id));
    r.sport_id = sport_id;
    return r;
}

} // namespace

FonteDiretta::FonteDiretta(std::shared_ptr<AccessoHttpFonti> http, IndirizziFonte indirizzi,
                           std::string token)
    : http_(std::move(http))
    , indirizzi_(std::move(indirizzi))
    , token_(std::move(token)) {}

std::vector<RigaFixture> FonteDiretta::fixture_del_giorno(const RichiestaFonte& richiesta) {
    return fetch_fixtures_diretta(richiesta.giorno,
                                  richiesta.sport_ids.empty() ? 1 : richiesta.sport_ids.front());
}

std::vector<RigaFixture> FonteDiretta::fetch_fixtures_diretta(const QDateTime& giorno,
                                                              int sport_id) {
    const qint64 scarto = QDate::currentDate().daysTo(data_calendario(giorno));
    if (indirizzi_.base.empty() || scarto < -7 || scarto > 1) {
        return {};
    }
    const std::string url = indirizzi_.base + "/x/feed/f_" + std::to_string(sport_id) + "_" +
                            std::to_string(scarto) + "_1_it_1";
    IntestazioniHttp intestazioni{{"User-Agent", AGENTE_SEMPLICE},
                                  {"Accept", "*/*"},
                                  {"Accept-Language", "it-IT,it;q=0.9"},
                                  {"Referer", indirizzi_.referer}};
    if (!token_.empty()) {
        intestazioni.emplace_back("x-fsign", token_);
    }
    std::string errore;
    const auto corpo = http_->http_get_semplice(url, intestazioni, errore);
    if (!corpo) {
        log_riga("[vornic_esiti] Diretta feed sport=" + std::to_string(sport_id) +
                 " fallito: " + errore);
        return {};
    }
    const std::string testo = utf8_con_sostituzioni(*corpo);
    const std::string_view t = rifila(testo);
    if (t.empty() || t == "0" || t == "1") {
        return {};
    }
    return _parse_feed_diretta(testo, sport_id);
}

std::vector<RigaFixture> _parse_feed_diretta(std::string_view corpo, int sport_id) {
    std::vector<RigaFixture> righe;
    // Pieces without AB "3" drop out here, among them the empty one after a final "~".
    for (const auto record : dividi(corpo, SEP_RECORD)) {
        if (auto r = riga_da_record(record, sport_id)) {
            righe.push_back(std::move(*r));
        }
    }
    return righe;
}

} // namespace quillmere::settlement
