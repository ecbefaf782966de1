#pragma once

#include "base/tempo_iso.h"
#include "portfolio/documento.h"

#include <string>
#include <vector>

#include <QDateTime>

namespace quillmere::portfolio {

// One settlement: when (local time), the realised P&L summed up to it, and its session.
struct PuntoPnl {
    QDateTime quando;
    double cumulato = 0.0;
    std::string sessione_id;
};

// One point per session settled within the bounds, as the period total counts them, in time
// order (ties in document order); empty when none was settled.
std::vector<PuntoPnl> serie_pnl_cumulato(const Documento& documento, base::Istante inizio,
                                         base::Istante fine);

} // namespace quillmere::portfolio
