/*
 * Answers a repeated request from a map and passes it to the wrapped sources only when its key is
 * new. The key joins the source name in lower case, the date, the sport ids, the presence of an
 * API key and, for the two page sources, the hints.
 */
#include "settlement/fonti_con_memoria.h"

#include "base/testo.h"
#include "settlement/registro_fonti.h"

namespace quillmere::settlement {

std::vector<RigaFixture> FontiConMemoria::fetch_fixtures_fonte(
    std::string_view fonte, const QDateTime& giorno, const std::vector<int>& sport_ids,
    const std::string& api_key, const std::string& hint_match, const std::string& hint_campionato) {
    const std::string nome = minuscolo_ascii(fonte);
    // The page sources look for the session's teams; the others answer for the whole day.
    const bool per_partita = nome == FONTE_FUTBOL24 || nome == FONTE_SCOREMER;
    // API-Football queries the day as written, the others its local date.
    const bool data_scritta =
        nome == FONTE_APISPORTS || nome == FONTE_RAPIDAPI || nome == "api-sports";
    std::string chiave = nome + "|" +
                         (data_scritta ? giorno.date() : giorno.toLocalTime().date())
                             .toString(Qt::ISODate)
                             .toStdString() +
                         "|";
    // The comma after each id keeps {1, 2} apart from {12}; the order of the ids counts too.
    for (int id : sport_ids) {
        chiave += std::to_string(id) + ",";
    }
    // Only the presence of a key is recorded, never its text.
    chiave += "|" + std::string(rifila(api_key).empty() ? "" : "k");
    if (per_partita) {
        chiave += "|" + hint_match + "|" + hint_campionato;
    }
    const auto it = memoria_.find(chiave);
    if (it != memoria_.end()) {
        return it->second;
    }
    auto righe =
        fonti_.fetch_fixtures_fonte(fonte, giorno, sport_ids, api_key, hint_match, hint_campionato);
    // Empty lists are stored like the others.
    memoria_.emplace(std::move(chiave), righe);
    return righe;
}

} // namespace quillmere::settlement
