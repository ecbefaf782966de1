#include "portfolio/registro/liquidazione_online.h"

#include "base/campi_json.h"
#include "base/testo.h"
#include "portfolio/archivio.h"
#include "portfolio/errore_portafoglio.h"
#include "portfolio/liquidazione.h"

namespace quillmere::portfolio {

namespace {

// Reports each request and makes none once the search is cancelled.
class FontiOsservate final : public settlement::FontiRisultati {
public:
    FontiOsservate(settlement::FontiRisultati& fonti, std::function<void(const std::string&)> prima,
                   const std::atomic<bool>* annulla)
        : fonti_(fonti)
        , prima_(std::move(prima))
        , annulla_(annulla) {}

    // A null flag means that the search cannot be cancelled.
    bool annullata() const { return annulla_ != nullptr && annulla_->load(); }

    std::vector<settlement::RigaFixture>
    fetch_fixtures_fonte(std::string_view fonte, const QDateTime& giorno,
                         const std::vector<int>& sport_ids, const std::string& api_key,
                         const std::string& hint_match,
                         const std::string& hint_campionato) override {
        // An empty list lets the search run out by itself without further requests. It looks the
        // same as a source with no fixtures, which is why the caller must check the flag again
        // afterwards.
        if (annullata()) {
            return {};
        }
        if (prima_) {
            prima_(std::string(fonte));
        }
        return fonti_.fetch_fixtures_fonte(fonte, giorno, sport_ids, api_key, hint_match,
                                           hint_campionato);
    }

private:
    settlement::FontiRisultati& fonti_;
    std::function<void(const std::string&)> prima_;
    const std::atomic<bool>* annulla_;
};

InsiemeEsiti insieme(const settlement::InsiemeEtichette& e) {
    return InsiemeEsiti(e.begin(), e.end());
}

} // namespace

ConfigRicerca config_ricerca(const nlohmann::ordered_json& config) {
    ConfigRicerca r;
    r.chiave = std::string(rifila(testo_campo(config, "risultati_api_key", "")));
    const std::string provider = testo_campo(config, "risultati_api_provider", "");
    // A missing or empty provider means `auto`; an unset threshold falls back to the settlement
    // default.
    r.provider = provider.empty() ? "auto" : provider;
    r.soglia = numero_o(config, "risultati_soglia_match", settlement::SOGLIA_MATCH_DEFAULT,
                        Lettura::anche_testo);
    return r;
}

bool manca_chiave_richiesta(const ConfigRicerca& ricerca) {
    // Only these two providers insist on a key: `auto` with an empty key returns false, and the
    // search may go ahead.
    return (ricerca.provider == "apisports" || ricerca.provider == "rapidapi") &&
           ricerca.chiave.empty();
}

std::optional<NotaLiquidazione>
nota_da_risultato(const Documento& sessione,
                  const std::optional<settlement::RisultatoLiquidazione>& risultato) {
    if (!risultato) {
        return std::nullopt;
    }
    NotaLiquidazione nota;
    nota.sessione_id = testo_campo(sessione, "id", "");
    for (const std::string& esito : settlement::etichette_sessione(sessione)) {
        // Stores the legs' own labels instead of those in the result, so that the exact comparison
        // made when settling finds them.
        if (settlement::esito_gamba_coperta(esito, risultato->esiti_vincenti)) {
            nota.vincenti.insert(esito);
        }
    }
    nota.rimborsati = insieme(risultato->esiti_rimborsati);
    // A result that neither wins nor refunds anything gives no note. Applied as one, it would
    // settle every placed leg as lost.
    if (nota.vincenti.empty() && nota.rimborsati.empty()) {
        return std::nullopt;
    }
    nota.risultato_match = risultato->risultato_match;
    return nota;
}

std::vector<std::optional<settlement::RisultatoLiquidazione>>
cerca_risultati(const std::vector<Documento>& sessioni, const ConfigRicerca& ricerca,
                settlement::FontiRisultati& fonti, const AvanzamentoRicerca& avanzamento,
                const std::atomic<bool>* annulla) {
    // Slot i belongs to session i. Sessions with no result, or not reached before a cancel, keep
    // an empty slot, so the caller can pair the two lists by index.
    std::vector<std::optional<settlement::RisultatoLiquidazione>> trovati(sessioni.size());
    const int totale = static_cast<int>(sessioni.size());
    for (int i = 0; i < totale; ++i) {
        const Documento& sessione = sessioni[static_cast<std::size_t>(i)];
        const std::string match = testo_campo(sessione, "match", "");
        // Built anew for each session, since the callback captures that session's index and match
        // by reference; it must not outlive this pass of the loop.
        FontiOsservate osservate(
            fonti,
            [&](const std::string& fonte) {
                if (avanzamento) {
                    avanzamento(i, totale, match, fonte);
                }
            },
            annulla);
        if (osservate.annullata()) {
            break;
        }
        auto trovato = settlement::prova_liquidazione_automatica(
            sessione, ricerca.chiave, osservate, ricerca.provider, ricerca.soglia);
        // A search cut short may have missed the right source: it decides nothing.
        if (!osservate.annullata()) {
            trovati[static_cast<std::size_t>(i)] = std::move(trovato);
        }
    }
    return trovati;
}

int applica_note(Archivio& archivio, const std::vector<NotaLiquidazione>& note) {
    int liquidate = 0;
    archivio.aggiornamento_bloccato([&](Documento& documento) {
        for (const NotaLiquidazione& nota : note) {
            const Documento* s = _trova_sessione(std::as_const(documento), nota.sessione_id);
            if (s == nullptr || !stato_aperto(testo_campo(*s, "stato", ""))) {
                continue;
            }
            liquida_sessione(documento, nota.sessione_id, nota.vincenti, nota.risultato_match,
                             nota.rimborsati);
            ++liquidate;
        }
    });
    return liquidate;
}

Documento riliquida(Archivio& archivio, const std::string& sessione_id,
                    const std::optional<NotaLiquidazione>& nota) {
    Documento dopo;
    archivio.aggiornamento_bloccato([&](Documento& documento) {
        const Documento* s = _trova_sessione(std::as_const(documento), sessione_id);
        if (s == nullptr) {
            throw ErrorePortafoglio("sessione non trovata");
        }
        if (testo_campo(*s, "stato", "") == STATO_LIQUIDATA) {
            annulla_liquidazione(documento, sessione_id);
        }
        if (nota) {
            liquida_sessione(documento, sessione_id, nota->vincenti, nota->risultato_match,
                             nota->rimborsati);
        }
        dopo = *_trova_sessione(std::as_const(documento), sessione_id);
    });
    return dopo;
}

std::optional<Documento> sessione_riaperta(Archivio& archivio, const std::string& sessione_id) {
    Documento documento = archivio.carica();
    assicura_struttura(documento);
    if (_trova_sessione(std::as_const(documento), sessione_id) == nullptr) {
        return std::nullopt;
    }
    return annulla_liquidazione(documento, sessione_id);
}

} // namespace quillmere::portfolio
