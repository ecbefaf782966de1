/*
 * Turns the choices of the manual dialog into the two outcome sets that settling needs. Ticked
 * boxes take precedence, and the score is consulted only when they leave the question open. The
 * winners depend on the refunds, so `esiti_vincenti_manuali` works those out first with the same
 * input, which keeps the two answers consistent.
 */
#include "portfolio/registro/esiti_manuali.h"

#include "base/campi_json.h"
#include "settlement/vornic_esiti.h"

namespace quillmere::portfolio {

namespace {

// Calls `f` for each leg that names an outcome; a session without a leg array gives no calls.
template <typename F> void per_gamba(const Documento& sessione, F&& f) {
    if (const auto g = sessione.find("gambe"); g != sessione.end() && g->is_array()) {
        for (const auto& gamba : *g) {
            const std::string esito = testo_campo(gamba, "esito", "");
            if (!esito.empty()) {
                f(gamba, esito);
            }
        }
    }
}

} // namespace

InsiemeEsiti esiti_rimborsati_manuali(const Documento& sessione, const SceltaManuale& scelta) {
    if (!scelta.spuntati_rimborsati.empty()) {
        return scelta.spuntati_rimborsati;
    }
    if (!scelta.spuntati_vincenti.empty()) {
        return {};
    }
    InsiemeEsiti rimborsati;
    if (settlement::push_over_under(scelta.home_goals, scelta.away_goals,
                                    testo_campo(sessione, "mercato", ""),
                                    testo_campo(sessione, "mercato_etichetta", ""))) {
        per_gamba(sessione, [&](const Documento& gamba, const std::string& esito) {
            if (testo_campo(gamba, "stato", "") == GAMBA_PIAZZATA) {
                // The set holds outcome labels, not leg ids, so legs sharing a label are refunded
                // together.
                rimborsati.insert(esito);
            }
        });
    }
    return rimborsati;
}

InsiemeEsiti esiti_vincenti_manuali(const Documento& sessione, const SceltaManuale& scelta) {
    const InsiemeEsiti rimborsati = esiti_rimborsati_manuali(sessione, scelta);
    InsiemeEsiti vincenti;
    // With `1` and `X` ticked as winners and `X` also ticked as void, only `1` remains.
    for (const std::string& esito : scelta.spuntati_vincenti) {
        if (!rimborsati.contains(esito)) {
            vincenti.insert(esito);
        }
    }
    if (!vincenti.empty() || !rimborsati.empty()) {
        return vincenti;
    }
    const settlement::InsiemeEtichette etichette = settlement::etichette_sessione(sessione);
    const settlement::InsiemeEtichette grezzi = settlement::esiti_vincenti_da_punteggio(
        scelta.home_goals, scelta.away_goals, testo_campo(sessione, "mercato", ""),
        testo_campo(sessione, "mercato_etichetta", ""), etichette);
    for (const std::string& esito : etichette) {
        // Collects the session's own labels rather than the raw ones from the score, because
        // `liquida_sessione` compares `esito` by exact text.
        if (settlement::esito_gamba_coperta(esito, grezzi)) {
            vincenti.insert(esito);
        }
    }
    return vincenti;
}

} // namespace quillmere::portfolio
