#include "portfolio/liquidazione.h"

#include "base/campi_json.h"
#include "base/numeri.h"
#include "base/testo.h"
#include "portfolio/conti.h"
#include "portfolio/errore_portafoglio.h"
#include "portfolio/ritorno_gamba.h"

#include <cmath>

namespace quillmere::portfolio {

namespace {

constexpr auto DUE_ORE = std::chrono::seconds(7200);

bool contiene(const InsiemeEsiti& insieme, const Documento& gamba) {
    const std::string* esito = campo_testo(gamba, "esito");
    return esito && insieme.find(*esito) != insieme.end();
}

Documento* gambe_di(Documento& sessione) {
    const auto it = sessione.find("gambe");
    return it != sessione.end() && it->is_array() ? &*it : nullptr;
}

bool gamba_piazzata(const Documento& g) {
    return testo_campo(g, "stato", "") == GAMBA_PIAZZATA;
}

} // namespace

Documento liquida_sessione(Documento& documento, std::string_view sessione_id,
                           const InsiemeEsiti& esiti_vincenti, const Documento& risultato,
                           const InsiemeEsiti& esiti_rimborsati) {
    assicura_struttura(documento);
    Documento* sessione = _trova_sessione(documento, sessione_id);
    if (!sessione) {
        throw ErrorePortafoglio("sessione non trovata");
    }
    if (testo_campo(*sessione, "stato", "") == STATO_LIQUIDATA) {
        return *sessione;
    }
    const Documento id_sessione = (*sessione)["id"];
    double pnl = 0.0;
    if (Documento* gambe = gambe_di(*sessione)) {
        for (auto& g : *gambe) {
            if (!gamba_piazzata(g)) {
                continue;
            }
            const double stake = numero_o(g, "stake", 0.0, Lettura::anche_testo);
            const double quota = numero_o(g, "quota_giocata", 0.0, Lettura::anche_testo);
            const std::string book(rifila(testo_campo(g, "bookmaker", "")));
            const std::string id_gamba = testo_campo(g, "id", "");
            if (contiene(esiti_rimborsati, g)) {
                g["vinta"] = nullptr;
                g["rimborsata"] = true;
                if (!book.empty() && stake > 0.0) {
                    muovi_disponibile(documento, book, stake);
                    aggiungi_movimento(documento, "rimborso", book, stake, id_sessione, &id_gamba,
                                       etichetta_gamba(*sessione, g) + " rimborsata (void)");
                }
                continue;
            }
            const bool vinta = contiene(esiti_vincenti, g);
            g["vinta"] = vinta;
            g["rimborsata"] = false;
            if (vinta && !book.empty() && quota >= 1.01) {
                const double ritorno = ritorno_gamba_vinta(g);
                pnl += ritorno - stake;
                muovi_disponibile(documento, book, ritorno);
                aggiungi_movimento(documento, "vincita", book, ritorno, id_sessione, &id_gamba,
                                   etichetta_gamba(*sessione, g) + " vincente");
            } else {
                pnl -= stake;
            }
        }
    }
    (*sessione)["stato"] = STATO_LIQUIDATA;
    (*sessione)["liquidata_il"] = base::ora_iso_locale();
    (*sessione)["risultato_match"] = risultato;
    (*sessione)["pnl_realizzato"] = arrotonda(pnl, 2);
    return *sessione;
}

Documento annulla_liquidazione(Documento& documento, std::string_view sessione_id) {
    assicura_struttura(documento);
    Documento* sessione = _trova_sessione(documento, sessione_id);
    if (!sessione) {
        throw ErrorePortafoglio("sessione non trovata");
    }
    if (testo_campo(*sessione, "stato", "") != STATO_LIQUIDATA) {
        throw ErrorePortafoglio("sessione non liquidata");
    }
    const Documento id_sessione = (*sessione)["id"];
    if (Documento* gambe = gambe_di(*sessione)) {
        for (auto& g : *gambe) {
            if (!g.is_object()) {
                continue;
            }
            if (!gamba_piazzata(g)) {
                g["vinta"] = nullptr;
                g["rimborsata"] = false;
                continue;
            }
            const double stake = numero_o(g, "stake", 0.0, Lettura::anche_testo);
            const double quota = numero_o(g, "quota_giocata", 0.0, Lettura::anche_testo);
            const std::string book(rifila(testo_campo(g, "bookmaker", "")));
            double importo = 0.0;
            std::string nota;
            if (vero_campo(g, "rimborsata")) {
                importo = arrotonda(stake, 2);
                nota = etichetta_gamba(*sessione, g) + " storno rimborso (riapertura)";
            } else if (vero_campo(g, "vinta") && quota >= 1.01) {
                importo = ritorno_gamba_vinta(g);
                nota = etichetta_gamba(*sessione, g) + " storno vincita (riapertura)";
            }
            if (!book.empty() && importo > 0.0) {
                const std::string id_gamba = testo_campo(g, "id", "");
                muovi_disponibile(documento, book, -importo);
                aggiungi_movimento(documento, "storno_liquidazione", book, -importo, id_sessione,
                                   &id_gamba, nota);
            }
            g["vinta"] = nullptr;
            g["rimborsata"] = false;
        }
    }
    (*sessione)["stato"] = STATO_APERTA;
    (*sessione)["liquidata_il"] = nullptr;
    (*sessione)["risultato_match"] = nullptr;
    (*sessione)["pnl_realizzato"] = 0.0;
    _ricalcola_stato_sessione(*sessione);
    return *sessione;
}

Documento elimina_sessione(Documento& documento, std::string_view sessione_id) {
    const std::string id(rifila(sessione_id));
    if (id.empty()) {
        throw ErrorePortafoglio("sessione_id vuoto");
    }
    assicura_struttura(documento);
    const Documento* trovata = _trova_sessione(documento, id);
    if (!trovata) {
        throw ErrorePortafoglio("sessione non trovata");
    }
    Documento rimossa = *trovata;
    Documento& movimenti = documento["movimenti"];
    for (const auto& m : movimenti) {
        if (testo_campo(m, "sessione_id", "\x01") != id) {
            continue;
        }
        const std::string book(rifila(testo_campo(m, "bookmaker", "")));
        const double importo = numero_o(m, "importo", 0.0, Lettura::anche_testo);
        if (book.empty() || std::fabs(importo) < 1e-09) {
            continue;
        }
        muovi_disponibile(documento, book, -importo);
    }
    Documento restanti = Documento::array();
    for (auto& m : movimenti) {
        if (testo_campo(m, "sessione_id", "\x01") != id) {
            restanti.push_back(std::move(m));
        }
    }
    movimenti = std::move(restanti);
    Documento& sessioni = documento["sessioni"];
    Documento altre = Documento::array();
    for (auto& s : sessioni) {
        if (testo_campo(s, "id", "\x01") != id) {
            altre.push_back(std::move(s));
        }
    }
    sessioni = std::move(altre);
    return rimossa;
}

std::vector<Documento> sessioni_da_liquidare(const Documento& documento,
                                             std::optional<Istante> ora) {
    const Istante adesso = ora.value_or(std::chrono::system_clock::now());
    std::vector<Documento> dovute;
    const auto it = documento.find("sessioni");
    if (it == documento.end() || !it->is_array()) {
        return dovute;
    }
    for (const auto& s : *it) {
        if (!stato_aperto(testo_campo(s, "stato", ""))) {
            continue;
        }
        bool piazzata = false;
        if (const auto g = s.find("gambe"); g != s.end() && g->is_array()) {
            for (const auto& gamba : *g) {
                piazzata = piazzata || gamba_piazzata(gamba);
            }
        }
        if (!piazzata) {
            continue;
        }
        const auto c = s.find("commence_time");
        const bool senza_inizio = c == s.end() || c->is_null() ||
                                  (c->is_string() && c->get_ref<const std::string&>().empty());
        std::optional<Istante> inizio;
        if (!senza_inizio && c->is_string()) {
            inizio = base::istante_da_iso(rifila(c->get_ref<const std::string&>()),
                                          base::SenzaOffset::utc);
        }
        if (!inizio || adesso - *inizio >= DUE_ORE) {
            dovute.push_back(s);
        }
    }
    return dovute;
}

Documento pnl_nel_periodo(const Documento& documento, std::optional<Istante> inizio,
                          std::optional<Istante> fine) {
    double pnl = 0.0;
    int liquidate = 0;
    int spezzate = 0;
    int aperte = 0;
    const auto it = documento.find("sessioni");
    if (it != documento.end() && it->is_array()) {
        for (const auto& s : *it) {
            const std::string stato = testo_campo(s, "stato", "");
            if (stato_aperto(stato)) {
                ++aperte;
                continue;
            }
            if (stato != STATO_LIQUIDATA) {
                continue;
            }
            std::string quando = testo_campo(s, "liquidata_il", "");
            if (quando.empty()) {
                quando = testo_campo(s, "creata_il", "");
            }
            const auto istante = base::istante_da_iso(rifila(quando), base::SenzaOffset::locale);
            if (!istante || (inizio && *istante < *inizio) || (fine && *istante > *fine)) {
                continue;
            }
            pnl += numero_o(s, "pnl_realizzato", 0.0, Lettura::anche_testo);
            ++liquidate;
            bool spezzata = false;
            if (const auto g = s.find("gambe"); g != s.end() && g->is_array()) {
                for (const auto& gamba : *g) {
                    spezzata = spezzata || testo_campo(gamba, "stato", "") == GAMBA_NON_FATTA;
                }
            }
            spezzate += spezzata ? 1 : 0;
        }
    }
    Documento r = Documento::object();
    r["pnl"] = arrotonda(pnl, 2);
    r["sessioni_liquidate"] = liquidate;
    r["sessioni_spezzate_nel_pnl"] = spezzate;
    r["sessioni_aperte"] = aperte;
    return r;
}

} // namespace quillmere::portfolio
