#pragma once

#include "portfolio/documento.h"

#include <string_view>
#include <vector>

namespace quillmere::portfolio {

// The account record of a bookmaker (key trimmed), created with `disponibile` 0.0 when missing.
// Throws ErrorePortafoglio "bookmaker vuoto" for an empty key. The reference lives until `conti`
// next changes.
Documento& assicurati_conto(Documento& documento, std::string_view bookmaker);

// Stakes of placed legs on this bookmaker (exact key) in open sessions, 2 decimals.
double impegnato_per_book(const Documento& documento, std::string_view bookmaker);

// {bookmaker, disponibile, impegnato, saldo_contabile, note}. With `crea` false a missing account
// reads as zeros and the document is not changed.
Documento snapshot_conto(Documento& documento, std::string_view bookmaker, bool crea = true);

// One snapshot per account, in ascending key order; never creates anything.
std::vector<Documento> elenco_conti(const Documento& documento);

// {n_conti, disponibile, impegnato, saldo_contabile}.
Documento riepilogo_conti(const Documento& documento);

// Removes an account with nothing committed; its movements stay.
void elimina_conto(Documento& documento, std::string_view bookmaker);

// Deposit (+, `deposito`), withdrawal (-, `prelievo`) or adjustment (any other kind): rounds
// `delta` to cents, changes `disponibile` by it and writes the movement of the same amount.
// Refuses a balance that would end below zero, and an amount or balance that is not finite or
// beyond IMPORTO_MASSIMO ("importo non valido"). Returns the snapshot after the change.
Documento regola_disponibile(Documento& documento, std::string_view bookmaker, double delta,
                             std::string_view note, std::string_view tipo);

// Largest amount or balance the portfolio accepts, in euro.
inline constexpr double IMPORTO_MASSIMO = 1e12;

// True for a finite amount within IMPORTO_MASSIMO either way.
bool importo_valido(double importo);

// The amount rounded to cents; throws ErrorePortafoglio "importo non valido" when it or its
// rounding is not finite or beyond IMPORTO_MASSIMO.
double importo_in_centesimi(double importo);

// A new movement record, appended to `movimenti` (created if missing).
void aggiungi_movimento(Documento& documento, std::string_view tipo, std::string_view bookmaker,
                        double importo, const Documento& sessione_id, const std::string* gamba_id,
                        std::string_view note);

// Adds `delta`, rounded to cents first, to the account's balance (ensured) and stamps it.
// Throws "importo non valido" before any change when the amount or the balance would leave
// the accepted range.
void muovi_disponibile(Documento& documento, std::string_view bookmaker, double delta);

} // namespace quillmere::portfolio
