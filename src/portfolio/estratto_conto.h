#pragma once

#include "base/tempo_iso.h"
#include "portfolio/documento.h"

#include <optional>
#include <string>
#include <vector>

namespace quillmere::portfolio {

// Which movements the statement shows; empty texts and absent bounds let everything through.
struct FiltroMovimenti {
    std::optional<base::Istante> inizio = {};
    std::optional<base::Istante> fine = {};
    std::string tipo = {};
    std::string bookmaker = {};
};

// A movement shown, by its place in `movimenti`, with the balance of its account right after it.
struct RigaEstratto {
    std::size_t indice = 0;
    double saldo = 0.0;
};

// The movements that pass the filter, in the order written. The running balance of an account
// ends on its current free balance (what "Conti" shows), each earlier one that balance less the
// movements after it; a bookmaker that is no longer an account sums its movements from zero.
std::vector<RigaEstratto> estratto_conto(const Documento& documento, const FiltroMovimenti& filtro);

// The kinds and the bookmakers the movements name, sorted, for the filters.
std::vector<std::string> tipi_movimenti(const Documento& documento);
std::vector<std::string> bookmaker_movimenti(const Documento& documento);

} // namespace quillmere::portfolio
