#pragma once

#include "portfolio/documento.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillmere::portfolio {

// Status of an account (`stato`; absent on older files: active). Legs on a closed account are
// not proposed where another bookmaker offers the same odds; a limited one is marked.
inline constexpr const char* STATO_CONTO_ATTIVO = "attivo";
inline constexpr const char* STATO_CONTO_LIMITATO = "limitato";
inline constexpr const char* STATO_CONTO_CHIUSO = "chiuso";

// The status stored on an account record; "attivo" when absent or not one of the three.
std::string stato_conto(const Documento& conto);

// What the accounts panel edits beside the balance.
struct DettagliConto {
    std::string stato = STATO_CONTO_ATTIVO;
    // The largest stake the bookmaker accepts (`puntata_massima`); nothing or 0: no limit.
    std::optional<double> puntata_massima = {};
    std::string note = {};
};

// Writes them on the account (created when missing). Refuses an unknown status ("stato non
// valido") and a maximum that is not a valid amount ("importo non valido") before any change.
void imposta_dettagli_conto(Documento& documento, std::string_view bookmaker,
                            const DettagliConto& dettagli);

// Moves `importo` from one account to another: a `prelievo` on the first and a `deposito` on
// the second, both carrying the same `riferimento`, or neither (every refusal comes before any
// change: the same bookmaker, an amount of 0 or less, a balance that does not cover it).
// Returns the shared reference.
std::string trasferisci(Documento& documento, std::string_view da, std::string_view a,
                        double importo);

} // namespace quillmere::portfolio
