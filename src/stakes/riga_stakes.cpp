/*
 * Turns one JSON request, given as text, into a one-line JSON reply. The fields are checked in
 * turn, and the first failed check returns an object holding just `errore`, so the optimiser is
 * called once every field has the right type. Its result is then joined into a string by hand,
 * which fixes the key order and spacing, with the helpers writing the numbers and lists. No state
 * is kept between calls.
 */
#include "stakes/riga_stakes.h"

#include "stakes/stake_calc.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace quillmere::stakes {

namespace {

using json = nlohmann::ordered_json;

// Numbers in their shortest round-trip form, with the separators of the request examples.
std::string numero(double valore) {
    // The library writes NaN and infinities as null, so the reply stays valid JSON even then.
    return json(valore).dump();
}

// The member pointer picks the field, so one loop writes both stakes and returns in leg order; no
// legs give "[]".
std::string lista(const std::vector<StakeGamba>& gambe, double StakeGamba::*campo) {
    std::string out = "[";
    for (std::size_t i = 0; i < gambe.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        out += numero(gambe[i].*campo);
    }
    out += "]";
    return out;
}

std::string errore(const std::string& messaggio) {
    // With `replace`, invalid UTF-8 in the message becomes a replacement character instead of
    // throwing.
    return "{\"errore\": " + json(messaggio).dump(-1, ' ', false, json::error_handler_t::replace) +
           "}";
}

// A missing key and an explicit null both give the default. The result is empty just when `ok` is
// set to false, and `ok` is never set back to true here.
std::optional<double> numero_facoltativo(const json& richiesta, const char* chiave, double difetto,
                                         bool& ok) {
    const auto it = richiesta.find(chiave);
    if (it == richiesta.end() || it->is_null()) {
        return difetto;
    }
    if (!it->is_number()) {
        ok = false;
        return std::nullopt;
    }
    return it->get<double>();
}

} // namespace

std::string risposta_riga_stakes(std::string_view riga) {
    // The final false turns parse exceptions off: malformed text comes back as a discarded value,
    // tested next.
    const json richiesta = json::parse(riga.begin(), riga.end(), nullptr, false);
    if (richiesta.is_discarded()) {
        return errore("riga non leggibile: non e' JSON valido");
    }
    if (!richiesta.is_object()) {
        return errore("riga non valida: serve un oggetto JSON");
    }
    const auto quote_it = richiesta.find("quote");
    if (quote_it == richiesta.end() || !quote_it->is_array()) {
        return errore("\"quote\" mancante o non e' una lista");
    }
    std::vector<std::optional<double>> quote;
    quote.reserve(quote_it->size());
    for (const auto& q : *quote_it) {
        if (q.is_null()) {
            // A null keeps its place as an empty entry: [2.1, null, 3] gives three entries, the
            // second empty.
            quote.emplace_back();
        } else if (q.is_number()) {
            quote.emplace_back(q.get<double>());
        } else {
            return errore("ogni quota deve essere un numero o null");
        }
    }
    const auto budget_it = richiesta.find("budget");
    if (budget_it == richiesta.end() || !budget_it->is_number()) {
        return errore("\"budget\" mancante o non e' un numero");
    }
    const double budget = budget_it->get<double>();
    bool ok = true;
    const auto precisione =
        numero_facoltativo(richiesta, "precisione", PRECISIONE_STAKE_EURO_DEFAULT, ok);
    if (!ok) {
        return errore("\"precisione\" non e' un numero");
    }
    const auto finestra =
        numero_facoltativo(richiesta, "finestra", FINESTRA_OTTIMIZZAZIONE_EURO, ok);
    if (!ok) {
        return errore("\"finestra\" non e' un numero");
    }

    // Both optionals hold a value here, since each failed read has already returned.
    const RisultatoStake r = ottimizza_stakes_roi(quote, budget, *precisione, *finestra);
    std::string out = "{\"stakes\": " + lista(r.gambe, &StakeGamba::stake);
    out += ", \"ritorni\": " + lista(r.gambe, &StakeGamba::ritorno);
    out += ", \"budget_reale\": " + numero(r.budget_reale);
    out += ", \"ritorno_garantito\": " + numero(r.ritorno_garantito);
    out += ", \"profitto_reale\": " + numero(r.profitto_reale);
    out += ", \"profitto_reale_pct\": " + numero(r.profitto_reale_pct);
    out += std::string(", \"gia_ottimale\": ") + (r.gia_ottimale ? "true" : "false");
    out += std::string(", \"migliorato\": ") + (r.migliorato ? "true" : "false");
    out += ", \"decimali\": " + std::to_string(decimali_per_precisione(*precisione)) + "}";
    return out;
}

} // namespace quillmere::stakes
