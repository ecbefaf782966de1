#pragma once

#include "base/campi_json.h"
#include "base/testi_importi.h"
#include "board/alternative.h"
#include "board/freschezza.h"
#include "stakes/stake_calc.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillmere::board {

// Stakes of the last refresh of a row, with the odds each leg was worked out with
// (the manual odds where the user typed some).
struct RisultatoRiga {
    stakes::RisultatoStake stake;
    std::vector<json> quote;
};

// An alternative bookmaker of a leg as the board shows it (hidden bookmakers are left out).
struct AlternativaRiga {
    std::string bookmaker; // "?" when the message has none
    std::string url;
    json quota;               // the effective odds: its own, else the leg's
    std::string testo_evento; // "@2.05 (stessa quota)", "Tolta (era 2.0)"
    bool tolta = false;
    VoceVariazione precedente;
};

// A leg as the board shows it, decoded once per change of the stored surebet.
struct GambaRiga {
    std::string esito;
    std::string etichetta_esito; // "O 5.5"
    std::string bookmaker;
    std::string url;
    json quota;               // the odds the stakes are worked out with
    std::string testo_evento; // "@2.05", "Tolta (era 2.05)"
    bool tolta = false;       // only while the row is at risk
    std::string consiglio;    // "Prima", "Seconda", "Terza" or empty
    VoceVariazione precedente;
    std::vector<AlternativaRiga> alternative;
};

// A search for the best stakes left to the row's first reader: the plain split already told
// the filters' answer.
struct RicercaInAttesa {
    double budget = 0.0;
    double precisione = 0.0;
};

// A leg whose stake the user fixed in the plan (what the bookmaker accepted).
struct StakeFissoRiga {
    std::size_t indice = 0;
    double stake = 0.0;
    bool operator==(const StakeFissoRiga&) const = default;
};

// One board row: the stored message, what the board decoded from it, and its stakes.
struct RigaTabellone {
    // Never reused within a board: the model names the row's sub-rows by it.
    std::uint64_t numero = 0;
    std::string chiave;
    double primo_avvistamento = 0.0;
    double apparsa_dal_vivo = 0.0;   // when a live message created it; 0.0: from the snapshot
    json surebet;                    // the last full message, rewritten by the account preference
    std::optional<json> gambe_tolte; // only while at risk: false, null or a list
    bool a_rischio = false;
    bool nascosta_a_mano = false;

    // Decoded from the surebet at its last change.
    std::string sport;   // "?" when absent
    std::string match;   // "?" when absent
    std::string mercato; // "?" when absent
    json inizio_letto;
    std::string inizio_testo;
    std::optional<double> inizio_epoca;
    bool inizio_vicino = false;
    std::string testo_rischio;
    std::string livello_rischio; // "Medio" when absent
    std::string tooltip_rischio;
    std::optional<double> importo_massimo;
    std::vector<GambaRiga> gambe;
    std::vector<std::optional<double>> quote_calcolo;
    // Event, league and bookmakers folded for the search field.
    std::string pagliaio_ricerca;

    // Stakes for the budget; the best split may wait for its first reader.
    std::optional<RisultatoRiga> risultato;
    std::optional<RicercaInAttesa> ricerca_in_attesa;
    bool roi_ottimizzato = false;
    bool visibile = false;
    // The oldest leg's price is older than the setting allows.
    bool quote_vecchie = false;
    // What the filters say before the search field: a row the search hides still notifies.
    bool passa_filtri = false;

    // What the next refresh must work out again.
    bool da_decodificare = true;
    bool surebet_cambiata = true; // the account preference applies again
    std::optional<MappaSaldi> saldi_preferenza;
    std::set<std::string, std::less<>> chiusi_preferenza;
    bool decodifica_protezione = true;
    QuoteManuali decodifica_quote_manuali;
    json decodifica_commissioni = json::object();
    bool passa_filtri_surebet = false;
    std::uint64_t filtri_generazione = 0;

    MemoriaVariazioni variazioni_quota;
    MemoriaConferme conferme_quota;
    QuoteManuali quote_manuali;
    // Typed by the user; kept until reset or until the leg is gone.
    std::optional<StakeFissoRiga> stake_fisso;
    // The leg the stakes were last worked out around, typed or held at its account's maximum,
    // and the maximum stake of each leg whose account sets one.
    std::optional<StakeFissoRiga> stake_fisso_usato;
    std::map<std::size_t, double> massimi_gambe;
    // Legs whose bookmaker account the user marked limited.
    std::set<std::size_t> gambe_limitate;
};

// The legs of the stake result as records: copies of the stored legs with the odds used,
// `stake` and `ritorno`; empty without a result.
json gambe_risultato(const RigaTabellone& riga);

// Which legs are dropped (only while the row is at risk) and the stake advice of the legs
// still in play, by leg index.
struct GambeInGioco {
    std::vector<bool> tolta;
    std::map<std::size_t, std::string> consiglio;
};
GambeInGioco gambe_in_gioco(const RigaTabellone& riga);

// A leg or alternative line of a row by what it is, not by where it sits: a promotion or a
// refresh may move it.
struct IdentitaSottoriga {
    std::string chiave;
    std::string esito;
    std::string bookmaker;
    bool alternativa = false;
};
// Where such a line is now: its leg and, for an alternative, its place among the leg's.
struct PosizioneSottoriga {
    std::size_t gamba = 0;
    std::optional<std::size_t> alternativa;
};
// The line with that outcome and bookmaker, looked for first on its own level (an alternative
// that was promoted is then found as the leg); nothing when the row no longer has it.
std::optional<PosizioneSottoriga> trova_sottoriga(const RigaTabellone& riga,
                                                  const IdentitaSottoriga& identita);
IdentitaSottoriga identita_sottoriga(const RigaTabellone& riga, const PosizioneSottoriga& p);

// The exchange commissions of the configuration (an empty table when none is set).
const json& commissioni_config(const json& config);

// Decodes the stored surebet into the row's legs, texts and price-change memory.
void decodifica_riga(RigaTabellone& riga, double adesso, const json& config, bool protezione);

} // namespace quillmere::board
