#include "board/riga_tabellone.h"

#include "base/bookmaker/catalogo_bookmaker.h"
#include "base/commissione.h"
#include "base/numeri.h"
#include "board/inizio_vicino.h"
#include "board/ricerca_tabellone.h"

namespace quillmere::board {

namespace {

std::string o_domanda(std::string testo) {
    return testo.empty() ? "?" : testo;
}

std::string testo_tolta(const json& quota) {
    const std::string t = testo_quota(quota);
    return t.empty() ? "Tolta" : "Tolta (era " + t + ")";
}

std::string testo_chiocciola(const std::string& testo_q) {
    return "@" + (testo_q.empty() ? std::string("?") : testo_q);
}

// A live alternative price is compared with the memory; a dropped one shows what was kept.
VoceVariazione precedente_alternativa(MemoriaVariazioni& memoria,
                                      const std::pair<std::string, std::string>& coppia, bool tolta,
                                      const json& quota) {
    if (!tolta && numero(quota)) {
        return _variazione_quota(memoria, coppia, numero(quota), testo_quota(quota));
    }
    const auto it = memoria.find(coppia);
    return it != memoria.end() ? it->second : VoceVariazione{};
}

AlternativaRiga decodifica_alternativa(RigaTabellone& riga, const GambaRiga& gamba,
                                       const json& alt) {
    AlternativaRiga a;
    a.bookmaker = testo_campo(alt, "bookmaker");
    if (a.bookmaker.empty()) {
        a.bookmaker = "?";
    }
    a.url = testo_campo(alt, "url");
    a.quota = _quota_effettiva_alternativa(alt, gamba.quota);
    a.tolta = vero_campo(alt, "tolta");
    // A dropped alternative shows the odds it last had itself, never the leg's.
    if (a.tolta) {
        a.testo_evento = testo_tolta(quota_vista_alternativa(alt));
    } else {
        a.testo_evento = testo_chiocciola(testo_quota(a.quota));
        if (_quote_equivalenti(gamba.quota, a.quota)) {
            a.testo_evento += " (stessa quota)";
        }
    }
    a.precedente =
        precedente_alternativa(riga.variazioni_quota, {gamba.esito, a.bookmaker}, a.tolta, a.quota);
    return a;
}

// The odds each leg is worked out with: the manual odds where the user typed some. The
// stakes use them net of the bookmaker's exchange commission; the odds shown stay gross.
void quote_per_stake(RigaTabellone& riga, const json& gambe, std::vector<json>& quote,
                     const json& commissioni) {
    quote.clear();
    riga.quote_calcolo.clear();
    for (std::size_t i = 0; i < gambe.size(); ++i) {
        const auto manuale = riga.quote_manuali.find(static_cast<int>(i));
        quote.push_back(manuale != riga.quote_manuali.end() ? json(manuale->second)
                                                            : campo_o(gambe[i], "quota"));
        std::optional<double> q = numero(quote.back());
        if (q) {
            q = base::quota_netta(
                *q, base::commissione_in_tabella(commissioni, testo_campo(gambe[i], "bookmaker")));
        }
        riga.quote_calcolo.push_back(q);
    }
}

void decodifica_testata(RigaTabellone& riga, double adesso, const json& config, bool protezione) {
    const json& s = riga.surebet;
    riga.sport = o_domanda(testo_campo(s, "sport"));
    riga.match = o_domanda(testo_campo(s, "match"));
    riga.mercato = o_domanda(etichetta_mercato(s));
    const json commence = campo_o(s, "commence_time");
    if (riga.inizio_testo.empty() || riga.inizio_letto != commence) {
        riga.inizio_letto = commence;
        riga.inizio_testo = _formatta_data_evento(commence);
        riga.inizio_epoca = _epoch_da_commence_time(commence);
    }
    riga.inizio_vicino = inizia_entro(riga.inizio_epoca, adesso, config);
    riga.livello_rischio = testo_campo(s, "livello_rischio");
    if (riga.livello_rischio.empty()) {
        riga.livello_rischio = "Medio";
    }
    riga.testo_rischio = testo_rischio(s);
    riga.importo_massimo = numero_campo(s, "importo_massimo_consigliato");
    std::optional<double> tetto;
    if (protezione && riga.importo_massimo && *riga.importo_massimo != 0.0) {
        tetto = riga.importo_massimo;
    }
    riga.tooltip_rischio = tooltip_rischio(s, tetto);
}

} // namespace

json gambe_risultato(const RigaTabellone& riga) {
    json out = json::array();
    if (!riga.risultato) {
        return out;
    }
    const json& gambe = array_campo(riga.surebet, "gambe");
    const auto& r = *riga.risultato;
    for (std::size_t i = 0; i < gambe.size() && i < r.stake.gambe.size(); ++i) {
        json g = gambe[i];
        if (i < r.quote.size()) {
            g["quota"] = r.quote[i];
        }
        g["stake"] = r.stake.gambe[i].stake;
        g["ritorno"] = r.stake.gambe[i].ritorno;
        out.push_back(std::move(g));
    }
    return out;
}

GambeInGioco gambe_in_gioco(const RigaTabellone& riga) {
    const json& gambe = array_campo(riga.surebet, "gambe");
    const json tolte = riga.a_rischio && riga.gambe_tolte ? *riga.gambe_tolte : json(false);
    GambeInGioco out;
    out.tolta.assign(gambe.size(), false);
    std::vector<json> attive;
    std::vector<std::size_t> indici_attive;
    for (std::size_t i = 0; i < gambe.size(); ++i) {
        out.tolta[i] = gamba_tolta(tolte, testo_campo(gambe[i], "bookmaker"));
        if (!out.tolta[i]) {
            attive.push_back(gambe[i]);
            indici_attive.push_back(i);
        }
    }
    for (const auto& [pos, etichetta] : _consiglio_puntata_per_gambe(attive)) {
        out.consiglio[indici_attive[pos]] = etichetta;
    }
    return out;
}

namespace {

std::optional<PosizioneSottoriga> trova_gamba(const RigaTabellone& riga,
                                              const IdentitaSottoriga& id) {
    for (std::size_t i = 0; i < riga.gambe.size(); ++i) {
        if (riga.gambe[i].esito == id.esito && riga.gambe[i].bookmaker == id.bookmaker) {
            return PosizioneSottoriga{i, std::nullopt};
        }
    }
    return std::nullopt;
}

std::optional<PosizioneSottoriga> trova_alternativa(const RigaTabellone& riga,
                                                    const IdentitaSottoriga& id) {
    for (std::size_t i = 0; i < riga.gambe.size(); ++i) {
        const auto& alts = riga.gambe[i].alternative;
        for (std::size_t k = 0; riga.gambe[i].esito == id.esito && k < alts.size(); ++k) {
            if (alts[k].bookmaker == id.bookmaker) {
                return PosizioneSottoriga{i, k};
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<PosizioneSottoriga> trova_sottoriga(const RigaTabellone& riga,
                                                  const IdentitaSottoriga& identita) {
    if (identita.chiave != riga.chiave) {
        return std::nullopt;
    }
    auto p = identita.alternativa ? trova_alternativa(riga, identita) : trova_gamba(riga, identita);
    if (!p) {
        p = identita.alternativa ? trova_gamba(riga, identita) : trova_alternativa(riga, identita);
    }
    return p;
}

IdentitaSottoriga identita_sottoriga(const RigaTabellone& riga, const PosizioneSottoriga& p) {
    IdentitaSottoriga id;
    id.chiave = riga.chiave;
    if (p.gamba >= riga.gambe.size()) {
        return id;
    }
    const GambaRiga& g = riga.gambe[p.gamba];
    id.esito = g.esito;
    id.alternativa = p.alternativa.has_value();
    if (!p.alternativa) {
        id.bookmaker = g.bookmaker;
    } else if (*p.alternativa < g.alternative.size()) {
        id.bookmaker = g.alternative[*p.alternativa].bookmaker;
    }
    return id;
}

const json& commissioni_config(const json& config) {
    static const json vuota = json::object();
    if (!config.is_object()) {
        return vuota;
    }
    const auto it = config.find(base::CHIAVE_COMMISSIONI);
    return it != config.end() && it->is_object() ? *it : vuota;
}

void decodifica_riga(RigaTabellone& riga, double adesso, const json& config, bool protezione) {
    decodifica_testata(riga, adesso, config, protezione);
    const json& gambe = array_campo(riga.surebet, "gambe");
    std::vector<json> quote;
    const json& commissioni = commissioni_config(config);
    quote_per_stake(riga, gambe, quote, commissioni);
    riga.decodifica_commissioni = commissioni;
    const GambeInGioco in_gioco = gambe_in_gioco(riga);
    riga.gambe.assign(gambe.size(), {});
    for (std::size_t i = 0; i < gambe.size(); ++i) {
        GambaRiga& g = riga.gambe[i];
        g.esito = testo_campo(gambe[i], "esito");
        g.etichetta_esito = _etichetta_esito_mercato(g.esito, riga.surebet);
        g.bookmaker = testo_campo(gambe[i], "bookmaker");
        g.url = testo_campo(gambe[i], "url");
        g.quota = quote[i];
        g.tolta = in_gioco.tolta[i];
        const std::string testo_q = testo_quota(g.quota);
        g.testo_evento = g.tolta ? testo_tolta(g.quota) : testo_chiocciola(testo_q);
        const auto consiglio = in_gioco.consiglio.find(i);
        if (!g.tolta && consiglio != in_gioco.consiglio.end()) {
            g.consiglio = consiglio->second;
        }
        g.precedente = _variazione_quota(riga.variazioni_quota, {g.esito, g.bookmaker},
                                         numero(g.quota), testo_q);
        for (const json& alt : array_campo(gambe[i], "alternative")) {
            if (!bookmaker_nascosto(testo_campo(alt, "bookmaker"))) {
                g.alternative.push_back(decodifica_alternativa(riga, g, alt));
            }
        }
    }
    riga.pagliaio_ricerca = pagliaio_ricerca(riga);
    if (riga.risultato) {
        riga.risultato->quote = std::move(quote);
    } else {
        riga.risultato = RisultatoRiga{{}, std::move(quote)};
    }
}

} // namespace quillmere::board
