#pragma once

#include "base/campi_json.h"

#include <map>
#include <set>
#include <string>
#include <tuple>

namespace quillmere::board {

// Bookmaker key to the free balance of the user's account there.
using MappaSaldi = std::map<std::string, double, std::less<>>;

// Account key of a bookmaker: account holders first, the higher balance first, then by name.
using ChiaveConti = std::tuple<int, double, std::string>;
ChiaveConti _chiave_ordinamento_book_conti(const std::string& bookmaker, const MappaSaldi& saldi);

// Two odds are equivalent when both are numbers and equal, or equal at 2 decimals.
bool _quote_equivalenti(const json& a, const json& b);

// An alternative's odds, or the leg's when it has none.
json _quota_effettiva_alternativa(const json& alternativa, const json& quota_gamba);

// The odds a dropped alternative last had itself (never the leg's): its own, else the
// ones it had as the leg's main bookmaker, else null.
json quota_vista_alternativa(const json& alternativa);

json _ordina_alternative_per_conti(const json& alternative, const json& quota_gamba,
                                   const MappaSaldi& saldi, bool preferenza);

json _ordina_opzioni_quota_per_conti(const json& opzioni, const MappaSaldi& saldi, bool preferenza);

void _applica_preferenza_conti_su_gamba(json& gamba, const MappaSaldi& saldi, bool preferenza,
                                        std::set<std::string> esclusi);

void _applica_preferenza_conti_alle_gambe(json& surebet, const MappaSaldi& saldi, bool preferenza);

// Bookmaker key to line entry for one outcome; the object keeps the line's order.
json _lookup_stato_linea(const json& stato_linee, const std::string& esito);

void _aggiorna_quote_disponibili_da_linea(json& gamba, const json& linea);

// Refreshes prices on an at-risk message and promotes the best alternative where the
// main bookmaker dropped or lost its price. Returns the dropped legs after promotions.
json _promuovi_alternative_se_serve(json& surebet, const json& gambe_tolte,
                                    const json& quote_attuali, const json& stato_linee,
                                    const MappaSaldi& saldi, bool preferenza);

// Odds typed by the user, by leg index.
using QuoteManuali = std::map<int, double>;

// The stream odds of a leg: its `quota`, or 0.0.
double quota_stream(const json& surebet, int indice);

// Keeps only entries for existing legs, above 1.0 and still apart from the stream odds.
void pulisci_quote_manuali(QuoteManuali& quote, const json& surebet);

// What the manual odds box shows for one leg.
struct DomandaQuotaManuale {
    std::string titolo;
    std::string etichetta;
    double iniziale = 1.01;
    double minimo = 1.01;
    double massimo = 1000.0;
    int decimali = 3;
    double stream = 0.0;
};
DomandaQuotaManuale domanda_quota_manuale(const json& surebet, const QuoteManuali& quote,
                                          int indice);

// Applies the value typed in the box: the stream odds remove the override.
void applica_quota_manuale(QuoteManuali& quote, int indice, double valore, double stream);

} // namespace quillmere::board
