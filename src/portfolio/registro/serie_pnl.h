#pragma once

#include "base/tempo_iso.h"
#include "portfolio/documento.h"

#include <vector>

#include <QDate>

namespace quillmere::portfolio {

struct PuntoPnl {
    QDate giorno;
    double cumulato = 0.0;
};

// Realised P&L summed day by day (local settlement day) over the sessions settled within the
// bounds, as the period total counts them; empty when none was settled.
std::vector<PuntoPnl> serie_pnl_cumulato(const Documento& documento, base::Istante inizio,
                                         base::Istante fine);

} // namespace quillmere::portfolio
