#pragma once

#include "portfolio/registro/liquidazione_online.h"

#include <optional>
#include <vector>

class QWidget;

namespace quillmere::portfolio {

// Searches the sessions on a worker thread behind a modal progress dialog with "Annulla"; the
// event loop keeps turning meanwhile. Cancelling stops after the current request.
std::vector<std::optional<settlement::RisultatoLiquidazione>>
cerca_con_progresso(QWidget* parent, std::vector<Documento> sessioni, const ConfigRicerca& ricerca,
                    settlement::FontiRisultati& fonti);

} // namespace quillmere::portfolio
