#include "board/ui/dati_dettaglio_riga.h"

#include "base/lettura_config.h"
#include "board/formato.h"
#include "stakes/stake_calc.h"

namespace quillmere::board {

namespace {

json piano_di_gioco(const RecordRiga& r) {
    const auto& rs = r.risultato->stake;
    return json{{"gambe", gambe_risultato(r)},
                {"budget_reale", rs.budget_reale},
                {"ritorno_garantito", rs.ritorno_garantito},
                {"profitto_reale", rs.profitto_reale},
                {"profitto_reale_pct", rs.profitto_reale_pct}};
}

} // namespace

DatiDettaglio dati_dettaglio_riga(const RecordRiga& r, bool a_rischio, const json& config) {
    DatiDettaglio d;
    d.match = testo_campo(r.surebet, "match");
    d.sport = testo_campo(r.surebet, "sport");
    d.mercato = testo_campo(r.surebet, "mercato");
    d.meta = QString::fromStdString(
        d.sport + " \xC2\xB7 " + _formatta_data_evento(r.surebet.value("commence_time", json())));
    d.risultato = piano_di_gioco(r);
    d.decimali =
        stakes::decimali_per_precisione(base::leggi_numero(config, "precisione_stake_euro"));
    const GambeInGioco in_gioco = gambe_in_gioco(r, a_rischio);
    d.tolta_per_indice = in_gioco.tolta;
    for (const auto& [indice, etichetta] : in_gioco.consiglio) {
        d.consiglio[static_cast<int>(indice)] = QString::fromStdString(etichetta);
    }
    for (const auto& [coppia, voce] : r.variazioni_quota) {
        d.variazioni_quota[coppia] = {QString::fromStdString(voce.testo), voce.ultima_quota_vista};
    }
    d.roi_ottimizzato = r.roi_ottimizzato;
    d.copertura_su_scoperta = base::leggi_bool(config, "copertura_emergenza_su_scoperta");
    for (const auto& [indice, quota] : r.quote_manuali) {
        d.indici_quota_manuale.insert(indice);
    }
    return d;
}

} // namespace quillmere::board
