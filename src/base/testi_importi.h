#pragma once

#include "base/campi_json.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmere {

// "adesso", "5min", "3h", "2g".
std::string _formatta_tempo_trascorso(double secondi);

// The market as the message names it: `mercato_etichetta`, else `mercato`, else `senza`.
std::string etichetta_mercato(const json& surebet, std::string_view senza = {});

// The start in local time as "%d/%m %H:%M", or "?".
std::string _formatta_data_evento(const json& commence_time);

// The start in seconds since the epoch, or nothing.
std::optional<double> _epoch_da_commence_time(const json& commence_time);

// Every text of money and odds the user reads. Each form rounds from the exact binary value
// with ties to even (0.125 -> "0.12"), never writes "-0.00" and has no thousands separator.

// Whether a positive or zero figure carries "+" ("+0.00" for a result that rounds to zero).
enum class Segno { solo_negativo, sempre };

// The board's cells and the windows opened from a row (emergency coverage), and the
// register's leg lines: a decimal point and "€" right after it ("12.50€").
std::string testo_euro_attaccato(double valore, int decimali, Segno segno = Segno::solo_negativo);

// Dialogs, messages and tooltips: a decimal point, a space and "€" ("12.50 €").
std::string testo_euro(double valore, int decimali = 2, Segno segno = Segno::solo_negativo);

// The header chips and the detail panel: a decimal comma, a space and "€" ("12,50 €").
std::string testo_euro_virgola(double valore, int decimali = 2, Segno segno = Segno::solo_negativo);

// An amount in a place whose heading already names the euro ("12.50").
std::string testo_cifra(double valore, int decimali = 2, Segno segno = Segno::solo_negativo);

// A percentage with a decimal point ("2.75%"), or with a decimal comma ("2,75%") where the
// amounts beside it have one.
std::string testo_percento(double valore, int decimali, Segno segno = Segno::solo_negativo);
std::string testo_percento_virgola(double valore, int decimali, Segno segno = Segno::solo_negativo);

// Odds as received: a whole JSON number without decimals, any other number in its
// shortest form with at least one decimal; empty when not a number.
std::string testo_quota(const json& quota);

// Odds entered or recorded, with fixed decimals ("2.105", "2.10").
std::string testo_quota_fissa(double quota, int decimali);

// Outcome label with its Under/Over line ("O 5.5").
std::string _etichetta_esito_mercato(const std::string& esito, const json& surebet);

// Betting-order labels by position in the list given.
std::map<std::size_t, std::string> _consiglio_puntata_per_gambe(const std::vector<json>& gambe);

inline const std::vector<std::string>& ETICHETTE_CONSIGLIO_PUNTATA() {
    static const std::vector<std::string> e = {"Prima", "Seconda", "Terza"};
    return e;
}

// Risk mark and level ("🟡 Medio").
std::string testo_rischio(const json& surebet);
// Risk tooltip: the feasibility reason, with the stake cap when there is one.
std::string tooltip_rischio(const json& surebet, std::optional<double> tetto);

// Price-change memory of a row.
enum class ColoreVariazione { nessuno, salita, scesa };
struct VoceVariazione {
    std::optional<double> ultima_quota_vista;
    std::string ultima_quota_testo; // as received ("2" for a whole JSON number)
    std::string testo;
    ColoreVariazione colore = ColoreVariazione::nessuno;
};
using MemoriaVariazioni = std::map<std::pair<std::string, std::string>, VoceVariazione>;

// Text and colour for the "Quota precedente" cell; updates the memory.
VoceVariazione _variazione_quota(MemoriaVariazioni& memoria,
                                 const std::pair<std::string, std::string>& coppia,
                                 std::optional<double> quota_attuale,
                                 const std::string& testo_attuale = {});

// Dropped flag of a leg with the dropped legs in force (false, null or a list).
bool gamba_tolta(const json& gambe_tolte, const std::string& bookmaker);

} // namespace quillmere
