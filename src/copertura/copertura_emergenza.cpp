#include "copertura/copertura_emergenza.h"

#include "base/bookmaker/catalogo_bookmaker.h"
#include "base/commissione.h"
#include "base/id_surebet.h"
#include "base/numeri.h"
#include "base/testi_importi.h"
#include "base/testo.h"
#include "portfolio/sessioni.h"

#include <algorithm>
#include <cctype>

namespace quillmere::board {

namespace {

// The surebet id the portfolio knows the surebet by: its `id`, else the board's row key.
std::string id_per_portafoglio(const json& surebet, const std::string& chiave_riga) {
    return base::id_surebet(surebet).value_or(chiave_riga);
}

} // namespace

std::string taglia_testo(std::string_view testo) {
    return std::string(rifila(testo));
}

std::string chiave_book(std::string_view bookmaker) {
    return minuscolo_ascii(rifila(bookmaker));
}

std::set<std::string> esiti_coperti(const DatiCopertura& dati) {
    std::set<std::string> esiti;
    if (dati.esiti_da_coprire) {
        for (const auto& e : *dati.esiti_da_coprire) {
            std::string t = taglia_testo(e);
            if (!t.empty()) {
                esiti.insert(std::move(t));
            }
        }
        return esiti;
    }
    if (!dati.gambe.is_array()) {
        return esiti;
    }
    for (std::size_t i = 0; i < dati.gambe.size(); ++i) {
        if (static_cast<int>(i) == dati.indice_ancora) {
            continue;
        }
        std::string t = taglia_testo(testo_campo(dati.gambe[i], "esito"));
        if (!t.empty()) {
            esiti.insert(std::move(t));
        }
    }
    return esiti;
}

json opzioni_copertura(const json& gamba, const std::set<std::string>& esclusi,
                       const MappaSaldi& saldi, bool preferenza) {
    json candidate = json::array();
    for (const auto& q : array_campo(gamba, "quote_disponibili")) {
        if (q.is_object()) {
            candidate.push_back(q);
        }
    }
    if (candidate.empty() && numero_campo(gamba, "quota")) {
        json sola = json::object();
        sola["bookmaker"] = testo_campo(gamba, "bookmaker");
        sola["quota"] = gamba["quota"];
        sola["url"] = testo_campo(gamba, "url");
        candidate.push_back(std::move(sola));
    }
    json rimaste = json::array();
    for (auto& c : candidate) {
        if (esclusi.count(chiave_book(testo_campo(c, "bookmaker"))) == 0) {
            rimaste.push_back(std::move(c));
        }
    }
    return _ordina_opzioni_quota_per_conti(rimaste, saldi, preferenza);
}

std::vector<RigaCopertura> righe_copertura(const DatiCopertura& dati) {
    std::vector<RigaCopertura> righe;
    if (!dati.gambe.is_array()) {
        return righe;
    }
    const std::set<std::string> da_coprire = esiti_coperti(dati);
    std::set<std::string> con_riga;
    for (std::size_t i = 0; i < dati.gambe.size(); ++i) {
        if (static_cast<int>(i) == dati.indice_ancora) {
            continue;
        }
        const json& gamba = dati.gambe[i];
        const std::string esito = taglia_testo(testo_campo(gamba, "esito"));
        if (esito.empty() || da_coprire.count(esito) == 0 || con_riga.count(esito) != 0) {
            continue;
        }
        con_riga.insert(esito);
        std::set<std::string> esclusi;
        if (const auto it = dati.book_usati_per_esito.find(esito);
            it != dati.book_usati_per_esito.end()) {
            for (const auto& b : it->second) {
                esclusi.insert(chiave_book(b));
            }
        }
        if (const auto it = dati.book_fallito_per_esito.find(esito);
            it != dati.book_fallito_per_esito.end() && !chiave_book(it->second).empty()) {
            esclusi.insert(chiave_book(it->second));
        }
        righe.push_back(
            {static_cast<int>(i), esito,
             opzioni_copertura(gamba, esclusi, dati.saldi, dati.preferisci_book_conti)});
    }
    const std::string primo = taglia_testo(dati.esito_primo);
    std::stable_partition(righe.begin(), righe.end(),
                          [&](const RigaCopertura& r) { return r.esito == primo; });
    return righe;
}

std::string testo_quota_opzione(const json& quota) {
    if (quota.is_string()) {
        return quota.get<std::string>();
    }
    std::string testo = testo_quota(quota);
    return testo.empty() ? "?" : testo;
}

std::string testo_voce_opzione(const json& opzione) {
    const json quota = opzione.is_object() && opzione.contains("quota") ? opzione["quota"] : json();
    return etichetta_book(testo_campo(opzione, "bookmaker")) + "  @" + testo_quota_opzione(quota);
}

CalcoloCopertura calcola_copertura(double stake_ancora, double quota_ancora,
                                   const std::vector<std::optional<double>>& quote, int decimali) {
    CalcoloCopertura c;
    c.ritorno = stake_ancora * quota_ancora;
    c.totale = stake_ancora;
    c.completa = !quote.empty();
    std::vector<double> ritorni{c.ritorno};
    for (const auto& q : quote) {
        if (!q || *q <= 0.0) {
            c.stake.emplace_back(std::nullopt);
            c.completa = false;
            continue;
        }
        const double stake = arrotonda(c.ritorno / *q, decimali);
        c.stake.emplace_back(stake);
        c.totale += stake;
        ritorni.push_back(stake * *q);
    }
    const double peggiore = *std::min_element(ritorni.begin(), ritorni.end());
    c.risultato = peggiore - c.totale;
    c.uguale = std::all_of(ritorni.begin(), ritorni.end(), [&](double r) {
        return arrotonda(r - c.totale, 2) == arrotonda(c.risultato, 2);
    });
    return c;
}

double quota_netta_book(const json& commissioni, std::string_view bookmaker, double quota) {
    return base::quota_netta(quota,
                             base::commissione_in_tabella(commissioni, chiave_book(bookmaker)));
}

std::string testo_stake_copertura(double stake, int decimali) {
    return "punta " + testo_euro_attaccato(stake, decimali);
}

RigaRisultato testo_risultato_copertura(const CalcoloCopertura& calcolo, int decimali) {
    if (!calcolo.completa) {
        return {"Copertura incompleta: manca una quota per almeno un esito, impossibile "
                "garantire un risultato certo.",
                false};
    }
    // Below half a cent the result is a zero, not a loss.
    const bool positivo = arrotonda(calcolo.risultato, 2) >= 0.0;
    // A loss too small for the stake decimals still shows its sign and its cents.
    const bool perdita_nascosta = !positivo && arrotonda(calcolo.risultato, decimali) == 0.0;
    const int decimali_risultato = perdita_nascosta ? std::max(decimali, 2) : decimali;
    std::string testo = "Puntando in totale " + testo_euro_attaccato(calcolo.totale, decimali) +
                        (calcolo.uguale ? ", risultato GARANTITO (uguale qualunque esito): "
                                        : ", risultato GARANTITO (esito peggiore): ");
    testo += testo_euro_attaccato(calcolo.risultato, decimali_risultato,
                                  positivo ? Segno::sempre : Segno::solo_negativo) +
             " (";
    testo += positivo ? "profitto" : "perdita";
    testo += ").";
    return {testo, positivo};
}

double stake_da_segnare(double stake_ancora, double quota_ancora, double quota) {
    if (quota <= 0.0) {
        return 0.0;
    }
    return arrotonda(stake_ancora * quota_ancora / quota, 2);
}

std::string testo_copertura_registrata(std::string_view esito, std::string_view bookmaker,
                                       const json& quota, double stake, int decimali) {
    return "Copertura registrata: " + std::string(esito) + " su " +
           etichetta_book(std::string(bookmaker)) + " a " + testo_quota_opzione(quota) +
           " - stake " + testo_euro(stake, decimali) + ".";
}

bool togli_book_da_opzioni(json& opzioni, std::string_view bookmaker) {
    if (!opzioni.is_array()) {
        return false;
    }
    const std::string chiave = chiave_book(bookmaker);
    json rimaste = json::array();
    bool tolta = false;
    for (auto& o : opzioni) {
        if (chiave_book(testo_campo(o, "bookmaker")) == chiave) {
            tolta = true;
        } else {
            rimaste.push_back(std::move(o));
        }
    }
    opzioni = std::move(rimaste);
    return tolta;
}

namespace {

std::vector<std::string> esiti_attesi(const json& surebet) {
    std::vector<std::string> attesi;
    for (const auto& g : array_campo(surebet, "gambe")) {
        attesi.push_back(testo_campo(g, "esito"));
    }
    return attesi;
}

} // namespace

std::set<std::string> esiti_da_coprire_riga(const json& surebet, const std::string& chiave_riga,
                                            const json& documento) {
    const auto esiti = portfolio::esiti_da_coprire_per_ancora(
        documento, id_per_portafoglio(surebet, chiave_riga), esiti_attesi(surebet));
    return {esiti.begin(), esiti.end()};
}

AperturaCopertura prepara_copertura(const RichiestaCopertura& r, const json& documento) {
    AperturaCopertura apertura;
    const json& gambe = array_campo(r.risultato, "gambe");
    if (r.indice_gamba < 0 || r.indice_gamba >= static_cast<int>(gambe.size())) {
        return apertura;
    }
    DatiCopertura dati;
    dati.surebet = r.surebet;
    dati.gambe = gambe;
    dati.decimali = r.decimali;
    dati.saldi = r.saldi;
    dati.preferisci_book_conti = r.preferisci_book_conti;
    dati.commissioni = r.commissioni;

    std::optional<double> stake_reale;
    std::optional<double> quota_reale;
    if (r.su_scoperta) {
        const std::string id = id_per_portafoglio(r.surebet, r.chiave_riga);
        const auto ultima = portfolio::ultima_gamba_piazzata_dettaglio(documento, id);
        if (!ultima) {
            apertura.messaggio =
                "Segna prima almeno una gamba gia' piazzata nel Registro:\nserve come base "
                "per calcolare le alternative.";
            return apertura;
        }
        const auto da_coprire =
            portfolio::esiti_da_coprire_per_ancora(documento, id, esiti_attesi(r.surebet));
        if (da_coprire.empty()) {
            apertura.messaggio =
                "Nessuna gamba da coprire rispetto all'ultima Segna.\nPer una doppia surebet: "
                "ri-Segna la gamba ancora su un altro book, poi si riapre l'emergenza sulla "
                "complementare.";
            return apertura;
        }
        const std::string esito_ancora = taglia_testo(testo_campo(*ultima, "esito"));
        int indice_ancora = -1;
        for (std::size_t i = 0; i < gambe.size(); ++i) {
            if (taglia_testo(testo_campo(gambe[i], "esito")) == esito_ancora) {
                indice_ancora = static_cast<int>(i);
                break;
            }
        }
        if (indice_ancora < 0) {
            return apertura;
        }
        const json& cliccata = gambe[static_cast<std::size_t>(r.indice_gamba)];
        const std::string esito_cliccato = taglia_testo(testo_campo(cliccata, "esito"));
        if (!esito_cliccato.empty() && da_coprire.count(esito_cliccato) == 0) {
            apertura.messaggio = "Questa gamba non e' da coprire rispetto all'ultima Segna (" +
                                 esito_ancora + "). Usa l'emergenza sulla gamba complementare.";
            return apertura;
        }
        const std::string fallito = chiave_book(testo_campo(cliccata, "bookmaker"));
        if (!esito_cliccato.empty() && !fallito.empty()) {
            dati.book_fallito_per_esito[esito_cliccato] = fallito;
        }
        // Every outcome still to cover gets a row, so that the result line is true whatever
        // happens; the clicked one comes first.
        dati.esiti_da_coprire = std::set<std::string>(da_coprire.begin(), da_coprire.end());
        dati.esito_primo = esito_cliccato;
        for (const auto& [esito, libri] : portfolio::bookmaker_piazzati_per_esito(documento, id)) {
            dati.book_usati_per_esito[esito].insert(libri.begin(), libri.end());
        }
        dati.indice_ancora = indice_ancora;
        // The heading names the bookmaker really played, not the one last proposed.
        const std::string book_ancora = taglia_testo(testo_campo(*ultima, "bookmaker"));
        if (!book_ancora.empty()) {
            dati.gambe[static_cast<std::size_t>(indice_ancora)]["bookmaker"] = book_ancora;
        }
        stake_reale = numero_campo(*ultima, "stake");
        quota_reale = numero_campo(*ultima, "quota");
    } else {
        dati.indice_ancora = r.indice_gamba;
    }
    if (r.stake_reale) {
        stake_reale = r.stake_reale;
    }
    if (r.quota_reale) {
        quota_reale = r.quota_reale;
    }
    json& ancora = dati.gambe[static_cast<std::size_t>(dati.indice_ancora)];
    if (stake_reale && *stake_reale > 0.0) {
        ancora["stake"] = *stake_reale;
    }
    if (quota_reale && *quota_reale > 0.0) {
        ancora["quota"] = *quota_reale;
    }
    apertura.dati = std::move(dati);
    return apertura;
}

} // namespace quillmere::board
