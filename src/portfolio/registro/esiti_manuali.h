#pragma once

#include "portfolio/documento.h"
#include "portfolio/sessioni.h"

namespace quillmere::portfolio {

// What the user gave in the manual settlement dialog: a score and the ticked boxes.
struct SceltaManuale {
    long long home_goals = 0;
    long long away_goals = 0;
    InsiemeEsiti spuntati_vincenti;
    InsiemeEsiti spuntati_rimborsati;
};

// Ticked void boxes; else none when an outcome is ticked; else every placed leg on a push
// score; else none.
InsiemeEsiti esiti_rimborsati_manuali(const Documento& sessione, const SceltaManuale& scelta);

// Ticked outcomes less the refunded; else none when something is refunded; else the leg
// outcomes the score wins.
InsiemeEsiti esiti_vincenti_manuali(const Documento& sessione, const SceltaManuale& scelta);

} // namespace quillmere::portfolio
