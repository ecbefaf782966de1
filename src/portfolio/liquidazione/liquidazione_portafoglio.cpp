#include "portfolio/liquidazione/liquidazione_portafoglio.h"

#include "portfolio/archivio.h"
#include "portfolio/liquidazione.h"
#include "settlement/fonti_con_memoria.h"
#include "settlement/liquidazione_automatica.h"
#include "settlement/memoria_nomi.h"
#include "settlement/vornic_esiti.h"

#include <map>

namespace quillmere::settlement {

namespace {

struct Decisione {
    portfolio::InsiemeEsiti vincenti;
    portfolio::InsiemeEsiti rimborsati;
    nlohmann::ordered_json risultato_match;
    size_t indice = 0; // of its line in the run's report
};

std::string testo(const nlohmann::ordered_json& o, const char* chiave) {
    const auto it = o.find(chiave);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

nlohmann::ordered_json* sessione_per_id(portfolio::Documento& doc, const std::string& id) {
    auto it = doc.find("sessioni");
    if (it == doc.end() || !it->is_array()) {
        return nullptr;
    }
    for (auto& s : *it) {
        if (s.is_object() && testo(s, "id") == id) {
            return &s;
        }
    }
    return nullptr;
}

bool interrotta(const std::atomic<bool>* interrompi) {
    return interrompi != nullptr && interrompi->load();
}

} // namespace

nlohmann::ordered_json EsitoCandidato::in_json() const {
    nlohmann::ordered_json r = nlohmann::ordered_json::object();
    r["sessione"] = sessione;
    r["esito"] = esito;
    r["fonte"] = fonte.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(fonte);
    r["home_goals"] = home_goals ? nlohmann::ordered_json(*home_goals) : nlohmann::ordered_json();
    r["away_goals"] = away_goals ? nlohmann::ordered_json(*away_goals) : nlohmann::ordered_json();
    return r;
}

EsitoLiquidazionePortafoglio esegui_liquidazione_portafoglio(portfolio::Archivio& archivio,
                                                             const ParametriLiquidazione& p,
                                                             FontiRisultati& fonti,
                                                             const std::atomic<bool>* interrompi) {
    EsitoLiquidazionePortafoglio esito;
    const auto candidati = portfolio::sessioni_da_liquidare(archivio.carica());
    std::map<std::string, Decisione> decise;
    FontiConMemoria fonti_della_run(fonti);
    MemoriaNomi nomi_della_run;
    for (const auto& sessione : candidati) {
        if (interrotta(interrompi)) {
            return {};
        }
        EsitoCandidato riga;
        riga.sessione = testo(sessione, "id");
        riga.esito = "non_trovata";
        const auto r = prova_liquidazione_automatica(sessione, p.api_key, fonti_della_run,
                                                     p.provider, p.soglia, &nomi_della_run);
        if (r) {
            riga.esito = "non_decisa";
            riga.fonte = r->risultato_match.value("fonte", "");
            riga.home_goals = r->risultato_match.value("home_goals", 0LL);
            riga.away_goals = r->risultato_match.value("away_goals", 0LL);
            Decisione d;
            for (const auto& e : etichette_sessione(sessione)) {
                if (esito_gamba_coperta(e, r->esiti_vincenti)) {
                    d.vincenti.insert(e);
                }
            }
            d.rimborsati.insert(r->esiti_rimborsati.begin(), r->esiti_rimborsati.end());
            if (!d.vincenti.empty() || !d.rimborsati.empty()) {
                d.risultato_match = r->risultato_match;
                d.indice = esito.candidati.size();
                decise.emplace(riga.sessione, std::move(d));
            }
        }
        esito.candidati.push_back(std::move(riga));
    }
    if (decise.empty() || interrotta(interrompi)) {
        return interrotta(interrompi) ? EsitoLiquidazionePortafoglio{} : esito;
    }
    archivio.aggiornamento_bloccato_se([&](portfolio::Documento& doc) {
        for (const auto& [id, d] : decise) {
            const auto* sessione = sessione_per_id(doc, id);
            // Settled by hand or removed while the sources were asked: left as it is.
            if (sessione == nullptr || !portfolio::stato_aperto(testo(*sessione, "stato"))) {
                continue;
            }
            portfolio::liquida_sessione(doc, id, d.vincenti, d.risultato_match, d.rimborsati);
            esito.candidati[d.indice].esito = "liquidata";
            ++esito.liquidate;
        }
        return esito.liquidate > 0;
    });
    return esito;
}

} // namespace quillmere::settlement
