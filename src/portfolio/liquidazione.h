#pragma once

#include "base/tempo_iso.h"
#include "portfolio/documento.h"
#include "portfolio/sessioni.h"

#include <optional>
#include <string_view>
#include <vector>

namespace quillmere::portfolio {

using base::Istante;

// Settles a session: winning legs are credited stake x odds, refunded ones their stake (a label
// in both sets is refunded), the rest lost. `risultato` is stored as `risultato_match`. A session
// already settled is returned unchanged.
Documento liquida_sessione(Documento& documento, std::string_view sessione_id,
                           const InsiemeEsiti& esiti_vincenti,
                           const Documento& risultato = Documento(),
                           const InsiemeEsiti& esiti_rimborsati = {});

// Takes back the credits of a settlement and reopens the session.
Documento annulla_liquidazione(Documento& documento, std::string_view sessione_id);

// Removes a session and its movements, reversing each movement on the balances.
Documento elimina_sessione(Documento& documento, std::string_view sessione_id);

// Open sessions with a placed leg whose event started at least two hours before `ora` (or has no
// readable start), in document order.
std::vector<Documento> sessioni_da_liquidare(const Documento& documento,
                                             std::optional<Istante> ora = std::nullopt);

// {pnl, sessioni_liquidate, sessioni_spezzate_nel_pnl, sessioni_aperte} over the sessions
// settled between the bounds (inclusive; either may be absent).
Documento pnl_nel_periodo(const Documento& documento, std::optional<Istante> inizio,
                          std::optional<Istante> fine);

} // namespace quillmere::portfolio
