/*
 * Writes the answers of several results services for a list of simulated matches, each in the
 * layout of its own service. Every body builder takes matches already chosen by the caller, does
 * no filtering and treats each one as finished. The JSON builders use an ordered type, so keys
 * come out in the order they are assigned here. Two small tables turn the sport names found in
 * request paths into the numeric sport ids used by the program.
 */
#include "corpi_fonti.h"

#include <map>
#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QTimeZone>

namespace quillmere::sim {

namespace {

using json = nlohmann::ordered_json;

// Takes seconds since the epoch and formats them in UTC, so the output does not depend on the
// machine's time zone.
std::string utc(std::int64_t secondi, const char* formato) {
    return QDateTime::fromSecsSinceEpoch(secondi, QTimeZone::utc())
        .toString(QString::fromLatin1(formato))
        .toStdString();
}

// Matches without a league share this one name, and so fall into the same group where answers are
// grouped.
std::string lega(const PartitaSim& p) {
    return p.campionato.empty() ? "Campionato" : p.campionato;
}

} // namespace

std::string corpo_diretta(const std::vector<const PartitaSim*>& partite) {
    if (partite.empty()) {
        return "0";
    }
    // The separators are spelled as UTF-8 bytes, so they do not depend on the encoding the
    // compiler assumes for the source.
    const std::string campo = "\xC2\xAC";
    const std::string valore = "\xC3\xB7";
    // The body opens with a record of its own, before the first match.
    std::string corpo = "SA" + valore + "1" + campo + "~";
    for (const auto* p : partite) {
        // Appends one field: key "AE" with value "Roma" gives "AE÷Roma¬".
        const auto f = [&](const char* k, const std::string& v) {
            corpo += k + valore + v + campo;
        };
        f("AA", "g" + p->id);
        f("AD", std::to_string(p->kickoff));
        f("AB", "3");
        f("AE", p->home);
        f("AF", p->away);
        f("AG", std::to_string(p->home_goals));
        f("AH", std::to_string(p->away_goals));
        corpo += "~";
    }
    return corpo;
}

std::string corpo_livescore(const std::vector<const PartitaSim*>& partite) {
    // The map sorts leagues by name, so the answer does not depend on which league appears first;
    // within a league the matches keep their input order.
    std::map<std::string, json> per_lega;
    for (const auto* p : partite) {
        json e = json::object();
        e["Eid"] = p->id;
        e["Eps"] = "FT";
        // The explicit array makes this a list holding one object, [{"Nm": ...}], and not a bare
        // object.
        e["T1"] = json::array({{{"Nm", p->home}}});
        e["T2"] = json::array({{{"Nm", p->away}}});
        e["Tr1"] = std::to_string(p->home_goals);
        e["Tr2"] = std::to_string(p->away_goals);
        // The start time is a number made of the date's digits: 86400 seconds becomes
        // 19700102000000.
        e["Esd"] = std::stoll(utc(p->kickoff, "yyyyMMddHHmmss"));
        auto& eventi = per_lega[lega(*p)];
        // The lookup creates a null entry the first time a league is seen; it is turned into a
        // list before use.
        if (eventi.is_null()) {
            eventi = json::array();
        }
        eventi.push_back(std::move(e));
    }
    json stages = json::array();
    for (auto& [nome, eventi] : per_lega) {
        stages.push_back({{"Snm", nome}, {"Events", std::move(eventi)}});
    }
    return json{{"Stages", std::move(stages)}}.dump();
}

std::string corpo_fotmob(const std::vector<const PartitaSim*>& partite) {
    std::map<std::string, json> per_lega;
    for (const auto* p : partite) {
        json m = json::object();
        // The id is sent as a number here, so it must start with digits: stoll throws on other
        // text. The Livescore body keeps it as a string and has no such limit.
        m["id"] = std::stoll(p->id);
        // Short and long names, as the site gives both; the client prefers the long one.
        m["home"] = {{"name", p->home}, {"longName", p->home}, {"score", p->home_goals}};
        // No long name on this side, so a client that prefers it has to fall back to the short
        // one.
        m["away"] = {{"name", p->away}, {"score", p->away_goals}};
        m["status"] = {{"finished", true},
                       {"utcTime", utc(p->kickoff, "yyyy-MM-ddTHH:mm:ss.zzzZ")}};
        auto& lista = per_lega[lega(*p)];
        if (lista.is_null()) {
            lista = json::array();
        }
        lista.push_back(std::move(m));
    }
    json leghe = json::array();
    for (auto& [nome, lista] : per_lega) {
        leghe.push_back({{"name", nome}, {"matches", std::move(lista)}});
    }
    return json{{"leagues", std::move(leghe)}}.dump();
}

std::string corpo_sofascore(const std::vector<const PartitaSim*>& partite) {
    // A flat list, unlike the grouped answers above: each event carries its own league name, and
    // the start time stays in epoch seconds.
    json eventi = json::array();
    for (const auto* p : partite) {
        json e = json::object();
        e["id"] = std::stoll(p->id);
        e["tournament"] = {{"name", lega(*p)}};
        e["status"] = {{"type", "finished"}};
        e["homeTeam"] = {{"name", p->home}};
        e["awayTeam"] = {{"name", p->away}};
        e["homeScore"] = {{"current", p->home_goals}};
        e["awayScore"] = {{"current", p->away_goals}};
        e["startTimestamp"] = p->kickoff;
        eventi.push_back(std::move(e));
    }
    return json{{"events", std::move(eventi)}}.dump();
}

// The date is just echoed among the request parameters; it does not select matches.
std::string corpo_api_football(const std::vector<const PartitaSim*>& partite, const QDate& data) {
    json risposta = json::array();
    for (const auto* p : partite) {
        json f = json::object();
        // The offset is fixed text in the format, which is correct because the time is already in
        // UTC.
        f["fixture"] = {{"id", std::stoll(p->id)},
                        {"date", utc(p->kickoff, "yyyy-MM-ddTHH:mm:ss+00:00")}};
        f["league"] = {{"name", lega(*p)}};
        f["teams"] = {{"home", {{"name", p->home}}}, {"away", {{"name", p->away}}}};
        f["goals"] = {{"home", p->home_goals}, {"away", p->away_goals}};
        risposta.push_back(std::move(f));
    }
    json corpo = json::object();
    corpo["get"] = "fixtures";
    corpo["parameters"] = {{"date", data.toString(Qt::ISODate).toStdString()}, {"status", "FT"}};
    // An empty list when all is well; the refusal below puts an object with a message in the same
    // key.
    corpo["errors"] = json::array();
    // The count must be read before the list is moved into the body on the next line.
    corpo["results"] = risposta.size();
    corpo["response"] = std::move(risposta);
    return corpo.dump();
}

// Keeps the outer shape of a normal answer, with zero results, so a client has to look at the
// errors to tell a refusal from an empty day.
std::string corpo_api_senza_chiave() {
    json corpo = json::object();
    corpo["get"] = "fixtures";
    corpo["errors"] = {{"token", "Manca la chiave dell'API."}};
    corpo["results"] = 0;
    corpo["response"] = json::array();
    return corpo.dump();
}

// Unknown names give -1. The table is built once, on the first call.
int sport_da_slug_livescore(const std::string& slug) {
    static const std::map<std::string, int> S{
        {"soccer", 1},   {"tennis", 2},      {"basketball", 3}, {"hockey", 4}, {"baseball", 6},
        {"handball", 7}, {"volleyball", 12}, {"cricket", 13},   {"rugby", 19}};
    const auto it = S.find(slug);
    return it == S.end() ? -1 : it->second;
}

// Uses the same ids as the table above, but this source says "football" and "ice-hockey" where the
// other says "soccer" and "hockey".
int sport_da_slug_sofascore(const std::string& slug) {
    static const std::map<std::string, int> S{
        {"football", 1}, {"tennis", 2},      {"basketball", 3}, {"ice-hockey", 4}, {"baseball", 6},
        {"handball", 7}, {"volleyball", 12}, {"cricket", 13},   {"rugby", 19}};
    const auto it = S.find(slug);
    return it == S.end() ? -1 : it->second;
}

} // namespace quillmere::sim
