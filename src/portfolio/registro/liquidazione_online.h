#pragma once

#include "portfolio/archivio.h"
#include "portfolio/documento.h"
#include "portfolio/sessioni.h"
#include "settlement/liquidazione_automatica.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::portfolio {

// How the register searches results: key trimmed, provider ("auto" when empty), threshold.
struct ConfigRicerca {
    std::string chiave;
    std::string provider = "auto";
    double soglia = settlement::SOGLIA_MATCH_DEFAULT;
};
ConfigRicerca config_ricerca(const nlohmann::ordered_json& config);

// `apisports` and `rapidapi` need a key.
bool manca_chiave_richiesta(const ConfigRicerca& ricerca);

// A settlement decided by a search, applied later on the current file.
struct NotaLiquidazione {
    std::string sessione_id;
    InsiemeEsiti vincenti;
    InsiemeEsiti rimborsati;
    Documento risultato_match;
};

// The winning set is every leg outcome the result covers, the refunded set the result's;
// nothing when nothing was found or both sets are empty.
std::optional<NotaLiquidazione>
nota_da_risultato(const Documento& sessione,
                  const std::optional<settlement::RisultatoLiquidazione>& risultato);

// Reports before each source request: session index (from 0), count, match, source.
using AvanzamentoRicerca =
    std::function<void(int indice, int totale, const std::string& match, const std::string& fonte)>;

// Searches each session in turn. Once `annulla` is set, no further request is made: the session
// being searched and the rest count as not found.
std::vector<std::optional<settlement::RisultatoLiquidazione>>
cerca_risultati(const std::vector<Documento>& sessioni, const ConfigRicerca& ricerca,
                settlement::FontiRisultati& fonti, const AvanzamentoRicerca& avanzamento = {},
                const std::atomic<bool>* annulla = nullptr);

// "Chiudi online" as one locked update: settles each noted session still present and open,
// saving even when none is. Returns how many were settled.
int applica_note(Archivio& archivio, const std::vector<NotaLiquidazione>& note);

// "Ritenta online" as one locked update: undoes the settlement if the session is still settled,
// then settles it by the note when there is one. Returns the session after it.
Documento riliquida(Archivio& archivio, const std::string& sessione_id,
                    const std::optional<NotaLiquidazione>& nota);

// The session reopened in a copy, as the search must see it.
std::optional<Documento> sessione_riaperta(Archivio& archivio, const std::string& sessione_id);

} // namespace quillmere::portfolio
