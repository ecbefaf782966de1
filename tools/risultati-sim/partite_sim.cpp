/*
 * Supplies the matches the simulator answers with, either read from a JSON file or derived by
 * replaying the messages of the scanner generator. The file path is strict: the first bad entry
 * throws and no match is returned. The replay path is lenient: messages it cannot use are skipped.
 * Both end by giving the match an id hashed from its teams and kick-off, so those fields must be
 * filled in first. Scores from a file are taken as given, while replayed ones are computed from a
 * hash.
 */
#include "partite_sim.h"

#include "../drussel-sim/generatore_drussel.h"
#include "base/tempo_iso.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace quillmere::sim {

namespace {

using json = nlohmann::ordered_json;

std::string testo_obbligatorio(const json& voce, const char* chiave, size_t indice) {
    const auto it = voce.find(chiave);
    // The order of the tests matters: the value is read as a string only once it is known to exist
    // and to be one. The index in the message counts from zero.
    if (it == voce.end() || !it->is_string() || it->get<std::string>().empty()) {
        throw std::runtime_error("partita " + std::to_string(indice) + ": '" + chiave +
                                 "' deve essere un testo non vuoto");
    }
    return it->get<std::string>();
}

long long intero_obbligatorio(const json& voce, const char* chiave, size_t indice) {
    const auto it = voce.find(chiave);
    // A number written with a decimal point, such as 2.0, is refused as well.
    if (it == voce.end() || !it->is_number_integer() || it->get<long long>() < 0) {
        throw std::runtime_error("partita " + std::to_string(indice) + ": '" + chiave +
                                 "' deve essere un intero non negativo");
    }
    return it->get<long long>();
}

// The second argument lets a hash continue from an earlier one: fnv(b, fnv(a)) equals the hash of
// a followed by b. Bytes are read as unsigned so that non-ASCII characters do not sign-extend into
// the upper bits, and the multiplication wraps modulo 2^64.
std::uint64_t fnv(std::string_view testo, std::uint64_t h = 1469598103934665603ULL) {
    for (const unsigned char c : testo) {
        h = (h ^ c) * 1099511628211ULL;
    }
    return h;
}

std::string id_partita(const PartitaSim& p) {
    // The remainder plus the offset lies between 100000000 and 999999999, so an id has nine
    // digits. The score is not part of it: correcting a result keeps the id, while moving the
    // kick-off changes it.
    return std::to_string(
        fnv(p.home + "|" + p.away + "|" + std::to_string(p.kickoff)) % 900000000ULL + 100000000ULL);
}

int sport_da_base(const std::string& base) {
    static const std::map<std::string, int> SPORT{{"Calcio", 1},    {"Tennis", 2},
                                                  {"Basket", 3},    {"Volley", 12},
                                                  {"Pallamano", 7}, {"Hockey Su Ghiaccio", 4}};
    const auto it = SPORT.find(base);
    // Zero marks a sport that is not in the table; the replay skips such matches.
    return it == SPORT.end() ? 0 : it->second;
}

// A plausible final score for the sport, the same for the same seed and teams.
std::pair<long long, long long> punteggio(int sport_id, std::uint64_t h) {
    // Two numbers are drawn from one hash by taking the remainder and then the quotient. With h =
    // 1000, a is 30 and b is 10, which gives 0-2 in the default case and 100-80 for sport 3.
    const auto a = static_cast<long long>(h % 97);
    const auto b = static_cast<long long>((h / 97) % 89);
    switch (sport_id) {
    case 2:
    case 12: {
        // These sports are won by reaching a fixed number of sets, so one side gets exactly that
        // number and the other fewer; a draw cannot come out. An even a makes the home side win.
        const long long massimo = sport_id == 2 ? 2 : 3;
        const long long perdente = b % massimo;
        return a % 2 == 0 ? std::pair{massimo, perdente} : std::pair{perdente, massimo};
    }
    case 3:
        return {70 + a % 40, 70 + b % 40};
    case 4:
        return {a % 6, b % 5};
    case 7:
        return {20 + a % 15, 20 + b % 15};
    default:
        return {a % 5, b % 4};
    }
}

} // namespace

std::vector<PartitaSim> carica_partite(const std::string& percorso) {
    std::ifstream in(percorso, std::ios::binary);
    if (!in) {
        throw std::runtime_error("impossibile leggere " + percorso);
    }
    std::stringstream contenuto;
    contenuto << in.rdbuf();
    // Parsing runs without exceptions: broken JSON yields a discarded value, which is not an array
    // and so ends in the same error as a file holding something else.
    const json lista = json::parse(contenuto.str(), nullptr, false);
    if (!lista.is_array()) {
        throw std::runtime_error(percorso + ": serve una lista JSON di partite");
    }
    std::vector<PartitaSim> partite;
    for (size_t i = 0; i < lista.size(); ++i) {
        const json& voce = lista[i];
        if (!voce.is_object()) {
            throw std::runtime_error("partita " + std::to_string(i) + ": serve un oggetto");
        }
        PartitaSim p;
        p.home = testo_obbligatorio(voce, "home", i);
        p.away = testo_obbligatorio(voce, "away", i);
        const auto inizio = base::microsecondi_da_iso(testo_obbligatorio(voce, "kickoff", i),
                                                      base::SenzaOffset::utc);
        if (!inizio) {
            throw std::runtime_error("partita " + std::to_string(i) +
                                     ": 'kickoff' non e' una data ISO 8601");
        }
        // Microseconds become whole seconds; a fraction is dropped.
        p.kickoff = *inizio / 1000000;
        p.home_goals = intero_obbligatorio(voce, "home_goals", i);
        p.away_goals = intero_obbligatorio(voce, "away_goals", i);
        p.sport_id = static_cast<int>(intero_obbligatorio(voce, "sport_id", i));
        // The two optional texts are ignored when they have another type, which leaves the
        // defaults of the struct in place.
        if (const auto c = voce.find("campionato"); c != voce.end() && c->is_string()) {
            p.campionato = c->get<std::string>();
        }
        if (const auto c = voce.find("paese"); c != voce.end() && c->is_string()) {
            p.paese = c->get<std::string>();
        }
        const auto fonti = voce.find("fonti");
        // A missing or null list means every simulated source. An empty list means none, so the
        // match is then never shown. Names are not checked against the known sources, and
        // duplicates collapse in the set.
        if (fonti == voce.end() || fonti->is_null()) {
            p.fonti.insert(FONTI_SIM.begin(), FONTI_SIM.end());
        } else if (fonti->is_array()) {
            for (const auto& f : *fonti) {
                if (!f.is_string()) {
                    throw std::runtime_error("partita " + std::to_string(i) +
                                             ": 'fonti' deve essere una lista di nomi");
                }
                p.fonti.insert(f.get<std::string>());
            }
        } else {
            throw std::runtime_error("partita " + std::to_string(i) +
                                     ": 'fonti' deve essere una lista di nomi");
        }
        p.id = id_partita(p);
        partite.push_back(std::move(p));
    }
    return partite;
}

std::vector<PartitaSim> partite_da_drussel(std::uint64_t seme, long long messaggi, double ritmo,
                                           double inizio) {
    GeneratoreDrussel generatore(seme);
    std::map<std::string, PartitaSim> viste;
    // At 4 messages a second the step is 0.25, so message 8 falls 2 seconds after the start. A
    // rate of zero or less puts all messages at the start.
    const double passo = ritmo > 0 ? 1.0 / ritmo : 0.0;
    for (long long i = 0; i < messaggi; ++i) {
        const Evento e = generatore.prossimo(inizio + static_cast<double>(i) * passo);
        const json s = json::parse(e.payload, nullptr, false);
        const auto match = s.is_object() ? s.find("match") : s.end();
        // An event already stored is skipped, so its first usable message decides the match.
        if (!s.is_object() || match == s.end() || !match->is_string() || viste.contains(e.id)) {
            continue;
        }
        const std::string testo_match = match->get<std::string>();
        const size_t vs = testo_match.find(" vs ");
        const int sport = sport_da_base(s.value("sport_base", ""));
        const auto quando =
            base::microsecondi_da_iso(s.value("commence_time", ""), base::SenzaOffset::utc);
        if (vs == std::string::npos || sport == 0 || !quando) {
            continue;
        }
        PartitaSim p;
        p.home = testo_match.substr(0, vs);
        // Skips the four characters of " vs ": in "Inter vs Milan" the separator is at 5 and the
        // away team starts at 9.
        p.away = testo_match.substr(vs + 4);
        p.kickoff = *quando / 1000000;
        p.sport_id = sport;
        const std::string sport_testo = s.value("sport", "");
        const size_t trattino = sport_testo.find(" - ");
        p.campionato = trattino == std::string::npos ? "" : sport_testo.substr(trattino + 3);
        // The seed's hash is the starting value for the hash of the match text, so neither the
        // kick-off nor the message number affects the score.
        std::tie(p.home_goals, p.away_goals) =
            punteggio(sport, fnv(testo_match, fnv(std::to_string(seme))));
        const auto& fonti =
            sport == 1 && s.value("is_niche_sport", false) ? FONTI_PAGINE : FONTI_SIM;
        p.fonti.insert(fonti.begin(), fonti.end());
        p.id = id_partita(p);
        p.gia_finita = false;
        viste.emplace(e.id, std::move(p));
    }
    // The map is walked by key, so the matches come out ordered by event id, not by kick-off.
    std::vector<PartitaSim> partite;
    for (auto& [id, p] : viste) {
        partite.push_back(std::move(p));
    }
    return partite;
}

} // namespace quillmere::sim
