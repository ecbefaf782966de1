#include "board/ui/dati_dettaglio_riga.h"

#include "base/lettura_config.h"
#include "base/testi_importi.h"
#include "base/testo.h"
#include "board/filtri.h"
#include "board/freschezza.h"
#include "stakes/stake_calc.h"

#include <algorithm>

namespace quillmere::board {

namespace {

std::string o_domanda(std::string testo) {
    return testo.empty() ? "?" : testo;
}

// "{sport} · {market} · {start}".
std::string riga_meta(const json& surebet) {
    const std::string punto = " \xC2\xB7 ";
    return o_domanda(testo_campo(surebet, "sport")) + punto + etichetta_mercato(surebet, "?") +
           punto + _formatta_data_evento(surebet.value("commence_time", json()));
}

// The retirement-rule warning reads the canonical sport first.
std::string sport_per_avviso(const json& surebet) {
    // A sport_base that rifila leaves empty counts as missing; then _sport_per_filtro is asked,
    // and the plain sport field comes last.
    const std::string base = testo_campo(surebet, "sport_base");
    std::string sport(rifila(base));
    if (sport.empty()) {
        sport = _sport_per_filtro(surebet);
    }
    return sport.empty() ? testo_campo(surebet, "sport") : sport;
}

json piano_di_gioco(const RigaTabellone& r) {
    const auto& rs = r.risultato->stake;
    return json{{"gambe", gambe_risultato(r)},
                {"budget_reale", rs.budget_reale},
                {"ritorno_garantito", rs.ritorno_garantito},
                {"profitto_reale", rs.profitto_reale},
                {"profitto_reale_pct", rs.profitto_reale_pct}};
}

} // namespace

DatiDettaglio dati_dettaglio_riga(const RigaTabellone& r, const json& config,
                                  std::optional<double> adesso) {
    DatiDettaglio d;
    d.match = testo_campo(r.surebet, "match");
    d.sport = sport_per_avviso(r.surebet);
    d.mercato = testo_campo(r.surebet, "mercato");
    d.meta = QString::fromStdString(riga_meta(r.surebet));
    d.risultato = piano_di_gioco(r);
    d.decimali =
        stakes::decimali_per_precisione(base::leggi_numero(config, "precisione_stake_euro"));
    const GambeInGioco in_gioco = gambe_in_gioco(r);
    d.tolta_per_indice = in_gioco.tolta;
    for (const auto& [indice, etichetta] : in_gioco.consiglio) {
        d.consiglio[static_cast<int>(indice)] = QString::fromStdString(etichetta);
    }
    for (const auto& [coppia, voce] : r.variazioni_quota) {
        d.variazioni_quota[coppia] = {QString::fromStdString(voce.testo), voce.ultima_quota_vista};
    }
    if (adesso) {
        for (const auto& [coppia, conferma] : r.conferme_quota) {
            const double eta = eta_conferma(conferma, *adesso);
            d.eta_quote[coppia] = {
                QString::fromStdString(testo_eta_quota(eta, conferma.dal_ripristino)),
                eta_oltre_soglia(eta, config)};
        }
    }
    d.roi_ottimizzato = r.roi_ottimizzato;
    d.copertura_su_scoperta = base::leggi_bool(config, "copertura_emergenza_su_scoperta");
    for (const auto& [indice, quota] : r.quote_manuali) {
        d.indici_quota_manuale.insert(indice);
    }
    for (const auto& [indice, massimo] : r.massimi_gambe) {
        d.note_stake[static_cast<int>(indice)] =
            QStringLiteral("max ") + QString::fromStdString(testo_euro_virgola(massimo));
    }
    if (r.stake_fisso) {
        d.note_stake[static_cast<int>(r.stake_fisso->indice)] = QStringLiteral("fissato");
    }
    for (const std::size_t indice : r.gambe_limitate) {
        QString& nota = d.note_stake[static_cast<int>(indice)];
        nota = nota.isEmpty() ? QStringLiteral("conto limitato")
                              : nota + QStringLiteral(" · conto limitato");
    }
    return d;
}

} // namespace quillmere::board
