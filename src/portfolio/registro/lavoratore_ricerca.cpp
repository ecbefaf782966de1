/*
 * Runs `cerca_risultati` in one blocking call and relays its progress as signals; `fonti` and
 * `annulla` are held by reference, so both must outlive the search.
 */
#include "portfolio/registro/lavoratore_ricerca.h"

#include <utility>

namespace quillmere::portfolio {

LavoratoreRicerca::LavoratoreRicerca(std::vector<Documento> sessioni, ConfigRicerca ricerca,
                                     settlement::FontiRisultati& fonti,
                                     const std::atomic<bool>& annulla)
    : sessioni_(std::move(sessioni))
    , ricerca_(std::move(ricerca))
    , fonti_(fonti)
    , annulla_(annulla) {}

void LavoratoreRicerca::esegui() {
    // The results are stored before `finito` is emitted, so a receiver finds them complete, also
    // after a cancelled search.
    risultati_ = cerca_risultati(
        sessioni_, ricerca_, fonti_,
        [this](int i, int n, const std::string& match, const std::string& fonte) {
            Q_EMIT avanzamento(i, n, QString::fromStdString(match), QString::fromStdString(fonte));
        },
        &annulla_);
    Q_EMIT finito();
}

} // namespace quillmere::portfolio
