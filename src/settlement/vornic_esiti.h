#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace quillmere::settlement {

// Pure rules that turn a final score into the winning and refunded outcome labels of a bet
// session, and the text rules that let team names from different sources be compared.

using InsiemeEtichette = std::set<std::string>;

// Team name reduced for comparison: no accents, lower case, no stop-words, reserve suffixes
// made "2", aliases applied. May be empty.
std::string normalizza_nome(std::string_view testo);

// Home and away team of a match text ("A vs B", "A - B", ...), or nothing.
std::optional<std::pair<std::string, std::string>> spezza_match(std::string_view testo);

// Similarity of two team names, 0.0 to 1.0.
double similarita(std::string_view a, std::string_view b);

// Similarity of two names already normalised with `normalizza_nome`.
double similarita_normalizzati(std::string_view na, std::string_view nb);

// First number of a market text, a period token ("1T", "2T", "1H", "2H", "1st", "2nd") left
// out: "1T U/O 1.5" gives 1.5. Nothing when there is none.
std::optional<double> parse_linea_uo(std::string_view testo);

// Winners among descriptive Over/Under labels ("Under 2.5"), each judged on its own line;
// nothing when no label has that form.
std::optional<InsiemeEtichette> esiti_vincenti_uo_da_etichette(long long home, long long away,
                                                               const InsiemeEtichette& etichette);

// "1x2", "dc", "ggng", "uo" or "uo_incrociato".
std::string categoria_mercato(std::string_view mercato, std::string_view mercato_etichetta = {});

// Winning labels of a final score; leg labels, when given, let descriptive Over/Under legs
// be judged on their own lines.
InsiemeEtichette esiti_vincenti_da_punteggio(long long home, long long away,
                                             std::string_view mercato,
                                             std::string_view mercato_etichetta = {},
                                             const InsiemeEtichette& etichette_gambe = {});

// True when the total lands exactly on the line of an Over/Under market.
bool push_over_under(long long home, long long away, std::string_view mercato,
                     std::string_view mercato_etichetta = {});

// True when a leg's label is among the winners, aliases and letter case considered.
bool esito_gamba_coperta(std::string_view esito, const InsiemeEtichette& vincenti);

// What a final score decides for a session: its winning labels and its refunded labels
// (every label on an Over/Under push). Both empty: the score decides nothing.
struct EsitoSessione {
    InsiemeEtichette esiti_vincenti;
    InsiemeEtichette esiti_rimborsati;
};

// Non-empty `esito` values of every leg of a session, whatever their state.
InsiemeEtichette etichette_sessione(const nlohmann::ordered_json& sessione);

EsitoSessione esito_sessione_da_punteggio(long long home, long long away, std::string_view mercato,
                                          std::string_view mercato_etichetta,
                                          const InsiemeEtichette& etichette);

// Same, reading the market and the labels from a session record.
EsitoSessione esito_sessione_da_punteggio(long long home, long long away,
                                          const nlohmann::ordered_json& sessione);

// True when a full-time score cannot settle the market: a part of the match (a half, "1T",
// "HT", a set, a period), a handicap ("AH", "handicap", "hcp", a signed line in brackets) or a
// quarter line (.25, .75), in the market texts or in a leg's label.
bool mercato_solo_manuale(std::string_view mercato, std::string_view mercato_etichetta,
                          const InsiemeEtichette& etichette);

// What a full-time score from a result source decides for a session: nothing for the markets
// above, which wait for manual settlement; otherwise as `esito_sessione_da_punteggio`.
EsitoSessione esito_sessione_automatico(long long home, long long away,
                                        const nlohmann::ordered_json& sessione);

} // namespace quillmere::settlement
