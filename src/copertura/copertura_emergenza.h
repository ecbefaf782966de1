#pragma once

#include "base/campi_json.h"
#include "board/alternative.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::board {

inline constexpr const char* TITOLO_COPERTURA = "Copertura di emergenza";
inline constexpr const char* TESTO_NESSUNA_QUOTA = "nessuna quota disponibile";

// Outcome to a set of lower-case bookmaker keys.
using BookPerEsito = std::map<std::string, std::set<std::string>, std::less<>>;

// What the coverage window is opened with.
struct DatiCopertura {
    json surebet = json::object();
    // Legs of the stake result; the anchor already carries the real stake and odds.
    json gambe = json::array();
    int indice_ancora = 0;
    int decimali = 2;
    MappaSaldi saldi;
    bool preferisci_book_conti = true;
    // Nothing: every other leg is covered.
    std::optional<std::set<std::string>> esiti_da_coprire;
    // Outcome to the bookmaker (lower case) that no longer offers it.
    std::map<std::string, std::string, std::less<>> book_fallito_per_esito;
    BookPerEsito book_usati_per_esito;
    // The outcome whose row comes first (the clicked one), when any.
    std::string esito_primo;
    // `commissioni_book` of the configuration: what a win on each bookmaker pays back is
    // worked out net of it.
    json commissioni = json::object();
};

// One outcome to cover: the leg it comes from and its ordered options
// (records with `bookmaker`, `quota`, `url`).
struct RigaCopertura {
    int indice_gamba = 0;
    std::string esito;
    json opzioni = json::array();
};

std::string taglia_testo(std::string_view testo);
// Trimmed and in lower case: how bookmakers are compared here.
std::string chiave_book(std::string_view bookmaker);

// The trimmed outcomes to cover, in leg order.
std::set<std::string> esiti_coperti(const DatiCopertura& dati);

// Options of one leg for its outcome: its known odds (or the leg itself), without the
// bookmakers already used or failed there, best first.
json opzioni_copertura(const json& gamba, const std::set<std::string>& esclusi,
                       const MappaSaldi& saldi, bool preferenza);

// The cover rows, one per outcome to cover, in leg order (`esito_primo` first).
std::vector<RigaCopertura> righe_copertura(const DatiCopertura& dati);

// Odds of an option as the window shows them ("2.0", "1.95").
std::string testo_quota_opzione(const json& quota);
// "{bookmaker}  @{quota}".
std::string testo_voce_opzione(const json& opzione);

// Guaranteed result of covering an anchor of stake S at odds Q with the given cover odds.
// Each cover stake is rounded to the amount decimals, as shown and as the user stakes it, and
// every figure comes from those stakes.
struct CalcoloCopertura {
    double ritorno = 0.0; // S x Q
    double totale = 0.0;
    // One per cover: its stake, or nothing when it has no odds.
    std::vector<std::optional<double>> stake;
    bool completa = false;
    // The worst outcome's net result.
    double risultato = 0.0;
    // Every outcome gives the same net result, to the cent.
    bool uguale = false;
};
CalcoloCopertura calcola_copertura(double stake_ancora, double quota_ancora,
                                   const std::vector<std::optional<double>>& quote, int decimali);

// The odds of a bookmaker net of its commission in `commissioni` (the odds themselves without).
double quota_netta_book(const json& commissioni, std::string_view bookmaker, double quota);

// "punta {stake}€".
std::string testo_stake_copertura(double stake, int decimali);
// The result line; `positivo` tells the colour.
struct RigaRisultato {
    std::string testo;
    bool positivo = false;
};
RigaRisultato testo_risultato_copertura(const CalcoloCopertura& calcolo, int decimali);

// The stake to record for a cover at odds q, to the cent (0 when q is not positive).
double stake_da_segnare(double stake_ancora, double quota_ancora, double quota);

std::string testo_copertura_registrata(std::string_view esito, std::string_view bookmaker,
                                       const json& quota, double stake, int decimali);

// Removes every option of that bookmaker (compared in lower case); true when any was removed.
bool togli_book_da_opzioni(json& opzioni, std::string_view bookmaker);

// How the window is to be opened for a clicked leg: the window's data, or a message to show
// (empty with no data: nothing to do).
struct AperturaCopertura {
    std::optional<DatiCopertura> dati;
    std::string messaggio;
};

struct RichiestaCopertura {
    json surebet = json::object();
    json risultato = json::object();
    std::string chiave_riga;
    int indice_gamba = 0;
    bool su_scoperta = true;
    int decimali = 2;
    MappaSaldi saldi;
    bool preferisci_book_conti = true;
    std::optional<double> stake_reale;
    std::optional<double> quota_reale;
    json commissioni = json::object();
};

// The outcomes still to cover against the last mark on this surebet (by its `id`, else the
// board's row key), with the surebet's own outcomes as the expected ones.
std::set<std::string> esiti_da_coprire_riga(const json& surebet, const std::string& chiave_riga,
                                            const json& documento);

// `documento` is the portfolio as read when the window opens (needed in the default mode).
AperturaCopertura prepara_copertura(const RichiestaCopertura& richiesta, const json& documento);

} // namespace quillmere::board
