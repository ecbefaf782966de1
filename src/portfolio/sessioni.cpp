#include "portfolio/sessioni.h"

#include "base/campi_json.h"
#include "base/commissione.h"
#include "base/id_surebet.h"
#include "base/numeri.h"
#include "base/tempo_iso.h"
#include "base/testo.h"
#include "portfolio/conti.h"
#include "portfolio/errore_portafoglio.h"
#include "portfolio/ritorno_gamba.h"

#include <cctype>
#include <cmath>

namespace quillmere::portfolio {

namespace {

Documento* lista(Documento& documento, const char* chiave) {
    if (!documento.is_object()) {
        return nullptr;
    }
    const auto it = documento.find(chiave);
    return it != documento.end() && it->is_array() ? &*it : nullptr;
}

const Documento* lista(const Documento& documento, const char* chiave) {
    return lista(const_cast<Documento&>(documento), chiave);
}

// The legs of a session, made a list when missing or null so that legs can be appended.
Documento& gambe_modificabili(Documento& sessione) {
    Documento& gambe = sessione["gambe"];
    if (!gambe.is_array()) {
        gambe = Documento::array();
    }
    return gambe;
}

std::string testo_tagliato(const Documento& record, const char* chiave) {
    return std::string(rifila(testo_campo(record, chiave, "")));
}

bool e_piazzata(const Documento& gamba) {
    return testo_campo(gamba, "stato", "") == GAMBA_PIAZZATA;
}

// The surebet id of a message: its `id`, or a new one when it has none.
std::string id_surebet_di(const Documento& surebet) {
    return base::id_surebet(surebet).value_or(_nuovo_id());
}

std::size_t apri_o_aggiorna(Documento& documento, const Documento& surebet,
                            const std::vector<std::string>& esiti_attesi) {
    const std::string surebet_id = id_surebet_di(surebet);
    Documento& sessioni = documento["sessioni"];
    if (!sessioni.is_array()) {
        sessioni = Documento::array();
    }
    for (std::size_t i = sessioni.size(); i-- > 0;) {
        const Documento& s = sessioni[i];
        if (testo_campo(s, "surebet_id", "") == surebet_id &&
            stato_riusabile(testo_campo(s, "stato", ""))) {
            return i;
        }
    }
    auto testo = [&](const char* chiave, const char* predefinito) {
        const std::string* t = campo_testo(surebet, chiave);
        return t && !t->empty() ? *t : std::string(predefinito);
    };
    Documento s = Documento::object();
    s["id"] = _nuovo_id();
    s["surebet_id"] = surebet_id;
    s["match"] = testo("match", "?");
    s["sport"] = testo("sport", "");
    s["mercato"] = testo("mercato", "");
    s["mercato_etichetta"] = testo("mercato_etichetta", "");
    s["commence_time"] = surebet.is_object() && surebet.contains("commence_time")
                             ? surebet["commence_time"]
                             : Documento();
    s["stato"] = STATO_APERTA;
    s["creata_il"] = base::ora_iso_locale();
    s["liquidata_il"] = nullptr;
    s["risultato_match"] = nullptr;
    s["pnl_realizzato"] = nullptr;
    Documento gambe = Documento::array();
    if (const Documento* dal_messaggio = lista(surebet, "gambe")) {
        for (const auto& g : *dal_messaggio) {
            if (!g.is_object()) {
                continue;
            }
            const std::string* book = campo_testo(g, "bookmaker");
            const auto it_q = g.find("quota");
            const std::optional<double> quota =
                it_q == g.end() ? std::nullopt : numero(*it_q, Lettura::anche_testo);
            gambe.push_back(
                _nuova_gamba(testo_campo(g, "esito", ""),
                             book ? std::optional<std::string_view>(*book) : std::nullopt, quota));
        }
    }
    for (const auto& atteso : esiti_attesi) {
        bool presente = atteso.empty();
        for (const auto& g : gambe) {
            presente = presente || testo_campo(g, "esito", "") == atteso;
        }
        if (!presente) {
            gambe.push_back(_nuova_gamba(atteso));
        }
    }
    s["gambe"] = std::move(gambe);
    sessioni.push_back(std::move(s));
    return sessioni.size() - 1;
}

void controlla_stake_quota(double stake, double quota) {
    if (!std::isfinite(stake) || !(arrotonda(stake, 2) > 0.0)) {
        throw ErrorePortafoglio("stake deve essere > 0");
    }
    if (!importo_valido(stake)) {
        throw ErrorePortafoglio("importo non valido");
    }
    if (!std::isfinite(quota) || !(quota >= 1.01)) {
        throw ErrorePortafoglio("quota non valida");
    }
}

} // namespace

Documento* _trova_sessione(Documento& documento, std::string_view sessione_id) {
    Documento* sessioni = lista(documento, "sessioni");
    if (!sessioni) {
        return nullptr;
    }
    for (auto& s : *sessioni) {
        const std::string* id = campo_testo(s, "id");
        if (id && *id == sessione_id) {
            return &s;
        }
    }
    return nullptr;
}

const Documento* _trova_sessione(const Documento& documento, std::string_view sessione_id) {
    return _trova_sessione(const_cast<Documento&>(documento), sessione_id);
}

Documento* _trova_gamba(Documento& sessione, std::string_view gamba_id) {
    Documento* gambe = lista(sessione, "gambe");
    if (!gambe) {
        return nullptr;
    }
    for (auto& g : *gambe) {
        const std::string* id = campo_testo(g, "id");
        if (id && *id == gamba_id) {
            return &g;
        }
    }
    return nullptr;
}

// Every key is present from the start, with null for what is not known yet. `vinta` stays null
// until decided: `elimina_gamba` counts only a real false as lost.
Documento _nuova_gamba(std::string_view esito, std::optional<std::string_view> bookmaker,
                       std::optional<double> quota_alert) {
    Documento g = Documento::object();
    g["id"] = _nuovo_id();
    g["esito"] = esito;
    g["bookmaker"] = bookmaker ? Documento(*bookmaker) : Documento();
    g["quota_alert"] = quota_alert ? Documento(*quota_alert) : Documento();
    g["quota_giocata"] = nullptr;
    g["stake"] = nullptr;
    g["stato"] = GAMBA_IN_ATTESA;
    g["segnata_il"] = nullptr;
    g["vinta"] = nullptr;
    return g;
}

Documento* _trova_sessione_per_surebet(Documento& documento, std::string_view surebet_id) {
    Documento* sessioni = lista(documento, "sessioni");
    if (!sessioni) {
        return nullptr;
    }
    for (std::size_t i = sessioni->size(); i-- > 0;) {
        Documento& s = (*sessioni)[i];
        const std::string* id = campo_testo(s, "surebet_id");
        if (id && *id == surebet_id && stato_riusabile(testo_campo(s, "stato", ""))) {
            return &s;
        }
    }
    return nullptr;
}

const Documento* _trova_sessione_per_surebet(const Documento& documento,
                                             std::string_view surebet_id) {
    return _trova_sessione_per_surebet(const_cast<Documento&>(documento), surebet_id);
}

const Documento* sessione_per_surebet(const Documento& documento, std::string_view surebet_id) {
    return _trova_sessione_per_surebet(documento, surebet_id);
}

InsiemeEsiti esiti_piazzati_per_surebet(const Documento& documento, std::string_view surebet_id) {
    InsiemeEsiti esiti;
    const Documento* s = _trova_sessione_per_surebet(documento, surebet_id);
    const Documento* gambe = s ? lista(*s, "gambe") : nullptr;
    if (!gambe) {
        return esiti;
    }
    for (const auto& g : *gambe) {
        const std::string esito = testo_tagliato(g, "esito");
        if (e_piazzata(g) && !esito.empty()) {
            esiti.insert(esito);
        }
    }
    return esiti;
}

std::map<std::string, std::set<std::string>>
bookmaker_piazzati_per_esito(const Documento& documento, std::string_view surebet_id,
                             std::optional<std::string_view> esito) {
    std::map<std::string, std::set<std::string>> mappa;
    const std::string filtro = esito ? std::string(rifila(*esito)) : std::string();
    const Documento* s = _trova_sessione_per_surebet(documento, surebet_id);
    const Documento* gambe = s ? lista(*s, "gambe") : nullptr;
    if (!gambe) {
        return mappa;
    }
    for (const auto& g : *gambe) {
        const std::string e = testo_tagliato(g, "esito");
        const std::string book = minuscolo_ascii(testo_tagliato(g, "bookmaker"));
        if (!e_piazzata(g) || e.empty() || book.empty() || (!filtro.empty() && e != filtro)) {
            continue;
        }
        mappa[e].insert(book);
    }
    return mappa;
}

std::map<std::string, int> conteggio_piazzate_per_esito(const Documento& documento,
                                                        std::string_view surebet_id) {
    std::map<std::string, int> conteggio;
    const Documento* s = _trova_sessione_per_surebet(documento, surebet_id);
    const Documento* gambe = s ? lista(*s, "gambe") : nullptr;
    if (!gambe) {
        return conteggio;
    }
    for (const auto& g : *gambe) {
        const std::string e = testo_tagliato(g, "esito");
        if (e_piazzata(g) && !e.empty()) {
            ++conteggio[e];
        }
    }
    return conteggio;
}

std::optional<Documento> ultima_gamba_piazzata_dettaglio(const Documento& documento,
                                                         std::string_view surebet_id) {
    const Documento* s = _trova_sessione_per_surebet(documento, surebet_id);
    const Documento* gambe = s ? lista(*s, "gambe") : nullptr;
    if (!gambe) {
        return std::nullopt;
    }
    const Documento* ancora = nullptr;
    std::string segnata_ancora;
    for (const auto& g : *gambe) {
        if (!e_piazzata(g) || testo_tagliato(g, "esito").empty() ||
            testo_tagliato(g, "bookmaker").empty()) {
            continue;
        }
        std::string segnata = testo_tagliato(g, "segnata_il");
        if (!ancora || segnata >= segnata_ancora) {
            ancora = &g;
            segnata_ancora = std::move(segnata);
        }
    }
    if (!ancora) {
        return std::nullopt;
    }
    double quota = numero_o(*ancora, "quota_giocata", 0.0, Lettura::anche_testo);
    if (quota == 0.0) {
        quota = numero_o(*ancora, "quota_alert", 0.0, Lettura::anche_testo);
    }
    Documento d = Documento::object();
    d["esito"] = testo_tagliato(*ancora, "esito");
    d["bookmaker"] = testo_tagliato(*ancora, "bookmaker");
    d["stake"] = numero_o(*ancora, "stake", 0.0, Lettura::anche_testo);
    d["quota"] = quota;
    return d;
}

// Gives the leg marked last, not the first: the result is that of
// `ultima_gamba_piazzata_dettaglio`.
std::optional<Documento> prima_gamba_piazzata_dettaglio(const Documento& documento,
                                                        std::string_view surebet_id) {
    return ultima_gamba_piazzata_dettaglio(documento, surebet_id);
}

InsiemeEsiti esiti_da_coprire_per_ancora(const Documento& documento, std::string_view surebet_id,
                                         const std::vector<std::string>& esiti_attesi) {
    InsiemeEsiti da_coprire;
    const auto ancora = ultima_gamba_piazzata_dettaglio(documento, surebet_id);
    if (!ancora) {
        return da_coprire;
    }
    const auto conteggio = conteggio_piazzate_per_esito(documento, surebet_id);
    const std::string esito_ancora = (*ancora)["esito"].get<std::string>();
    const auto it_n = conteggio.find(esito_ancora);
    const int n = it_n == conteggio.end() ? 0 : it_n->second;
    if (n == 0) {
        return da_coprire;
    }
    InsiemeEsiti candidati;
    for (const auto& [e, c] : conteggio) {
        candidati.insert(e);
    }
    const Documento* s = _trova_sessione_per_surebet(documento, surebet_id);
    if (const Documento* gambe = s ? lista(*s, "gambe") : nullptr) {
        for (const auto& g : *gambe) {
            candidati.insert(testo_tagliato(g, "esito"));
        }
    }
    for (const auto& e : esiti_attesi) {
        candidati.insert(std::string(rifila(e)));
    }
    for (const auto& e : candidati) {
        if (e.empty() || e == esito_ancora) {
            continue;
        }
        const auto it = conteggio.find(e);
        if ((it == conteggio.end() ? 0 : it->second) < n) {
            da_coprire.insert(e);
        }
    }
    return da_coprire;
}

Documento apri_o_aggiorna_sessione(Documento& documento, const Documento& surebet,
                                   const std::vector<std::string>& esiti_attesi) {
    return documento["sessioni"][apri_o_aggiorna(documento, surebet, esiti_attesi)];
}

std::string etichetta_gamba(const Documento& sessione, const Documento& gamba) {
    return testo_campo(sessione, "match", "?") + " [" + testo_campo(gamba, "esito", "") + "]";
}

Documento segna_giocata(Documento& documento, const ArgomentiSegnaGiocata& a) {
    controlla_stake_quota(a.stake, a.quota_giocata);
    assicura_struttura(documento);
    if (a.quota_alert && !std::isfinite(*a.quota_alert)) {
        throw ErrorePortafoglio("quota non valida");
    }
    const std::string book(rifila(a.bookmaker));
    assicurati_conto(documento, book);
    const std::size_t indice = apri_o_aggiorna(documento, a.surebet, {});
    Documento& sessione = documento["sessioni"][indice];
    Documento& gambe = gambe_modificabili(sessione);

    std::optional<std::size_t> scelta;
    for (std::size_t i = 0; i < gambe.size(); ++i) {
        const Documento& g = gambe[i];
        if (testo_campo(g, "esito", "\x01") != a.esito || e_piazzata(g) || !g.is_object()) {
            continue;
        }
        if (!scelta || testo_campo(g, "bookmaker", "\x01") == book) {
            scelta = i;
        }
    }
    if (!scelta) {
        gambe.push_back(_nuova_gamba(a.esito, book, a.quota_alert));
        scelta = gambe.size() - 1;
    }
    Documento& gamba = gambe[*scelta];
    const double stake = arrotonda(a.stake, 2);
    gamba["bookmaker"] = book;
    if (a.quota_alert) {
        gamba["quota_alert"] = *a.quota_alert;
    } else if (!gamba.contains("quota_alert")) {
        gamba["quota_alert"] = nullptr;
    }
    gamba["quota_giocata"] = arrotonda(a.quota_giocata, 3);
    gamba["stake"] = stake;
    gamba["stato"] = GAMBA_PIAZZATA;
    gamba["segnata_il"] = base::ora_iso_locale();
    gamba["vinta"] = nullptr;
    // A leg placed without one keeps the record it always had.
    if (const double c = base::commissione_valida(a.commissione); c > 0.0) {
        gamba[CHIAVE_COMMISSIONE_GAMBA] = c;
    } else {
        gamba.erase(CHIAVE_COMMISSIONE_GAMBA);
    }

    muovi_disponibile(documento, book, -stake);
    const std::string gamba_id = testo_campo(gamba, "id", "");
    aggiungi_movimento(documento, "puntata", book, -stake, sessione["id"], &gamba_id,
                       etichetta_gamba(sessione, gamba));
    _ricalcola_stato_sessione(sessione);
    return sessione;
}

Documento segna_non_fatta(Documento& documento, const ArgomentiSegnaNonFatta& a) {
    assicura_struttura(documento);
    const std::size_t indice = apri_o_aggiorna(documento, a.surebet, {});
    Documento& sessione = documento["sessioni"][indice];
    Documento& gambe = gambe_modificabili(sessione);
    std::optional<std::size_t> scelta;
    for (std::size_t i = 0; i < gambe.size() && !scelta; ++i) {
        const Documento& g = gambe[i];
        if (testo_campo(g, "esito", "\x01") != a.esito ||
            testo_campo(g, "stato", "") != GAMBA_IN_ATTESA) {
            continue;
        }
        if (a.bookmaker) {
            const auto it = g.find("bookmaker");
            const bool libera =
                it == g.end() || it->is_null() ||
                (it->is_string() && it->get_ref<const std::string&>() == *a.bookmaker);
            if (!libera) {
                continue;
            }
        }
        scelta = i;
    }
    if (!scelta) {
        gambe.push_back(_nuova_gamba(
            a.esito, a.bookmaker ? std::optional<std::string_view>(*a.bookmaker) : std::nullopt));
        scelta = gambe.size() - 1;
    }
    Documento& gamba = gambe[*scelta];
    gamba["stato"] = GAMBA_NON_FATTA;
    gamba["segnata_il"] = base::ora_iso_locale();
    if (a.bookmaker) {
        gamba["bookmaker"] = *a.bookmaker;
    }
    _ricalcola_stato_sessione(sessione);
    return sessione;
}

Documento modifica_gamba(Documento& documento, std::string_view sessione_id,
                         std::string_view gamba_id, const CorrezioneGamba& c) {
    assicura_struttura(documento);
    Documento* sessione = _trova_sessione(documento, sessione_id);
    if (!sessione) {
        throw ErrorePortafoglio("sessione non trovata");
    }
    if (testo_campo(*sessione, "stato", "") == STATO_LIQUIDATA) {
        throw ErrorePortafoglio("sessione gia' liquidata: per correggere un doppione usa "
                                "\"Rimuovi gamba\" invece di modificarla");
    }
    Documento* gamba = _trova_gamba(*sessione, gamba_id);
    if (!gamba) {
        throw ErrorePortafoglio("gamba non trovata");
    }
    if (!e_piazzata(*gamba)) {
        throw ErrorePortafoglio("questa gamba non risulta ancora piazzata: usa \"Segna giocata\"");
    }
    const std::string vecchio_book = testo_tagliato(*gamba, "bookmaker");
    const double vecchio_stake = numero_o(*gamba, "stake", 0.0, Lettura::anche_testo);
    const std::string nuovo_book(rifila(c.bookmaker ? *c.bookmaker : vecchio_book));
    if (nuovo_book.empty()) {
        throw ErrorePortafoglio("bookmaker vuoto");
    }
    const double nuova_quota = c.quota_giocata
                                   ? *c.quota_giocata
                                   : numero_o(*gamba, "quota_giocata", 0.0, Lettura::anche_testo);
    const double nuovo_stake = c.stake ? *c.stake : vecchio_stake;
    controlla_stake_quota(nuovo_stake, nuova_quota);

    const std::string id_gamba = testo_campo(*gamba, "id", "");
    const std::string etichetta = etichetta_gamba(*sessione, *gamba);
    const Documento id_sessione = (*sessione)["id"];
    if (!vecchio_book.empty() && vecchio_stake > 0.0) {
        muovi_disponibile(documento, vecchio_book, vecchio_stake);
        aggiungi_movimento(documento, "correzione", vecchio_book, vecchio_stake, id_sessione,
                           &id_gamba, etichetta + " correzione: annullata puntata precedente");
    }
    const double stake = arrotonda(nuovo_stake, 2);
    muovi_disponibile(documento, nuovo_book, -stake);
    aggiungi_movimento(documento, "correzione", nuovo_book, -stake, id_sessione, &id_gamba,
                       etichetta + " correzione: nuova puntata");
    (*gamba)["bookmaker"] = nuovo_book;
    (*gamba)["quota_giocata"] = arrotonda(nuova_quota, 3);
    (*gamba)["stake"] = stake;
    (*gamba)["modificata_il"] = base::ora_iso_locale();
    _ricalcola_stato_sessione(*sessione);
    return *sessione;
}

Documento elimina_gamba(Documento& documento, std::string_view sessione_id,
                        std::string_view gamba_id) {
    assicura_struttura(documento);
    Documento* sessione = _trova_sessione(documento, sessione_id);
    if (!sessione) {
        throw ErrorePortafoglio("sessione non trovata");
    }
    Documento* gamba = _trova_gamba(*sessione, gamba_id);
    if (!gamba) {
        throw ErrorePortafoglio("gamba non trovata");
    }
    const bool liquidata = testo_campo(*sessione, "stato", "") == STATO_LIQUIDATA;
    const std::string book = testo_tagliato(*gamba, "bookmaker");
    const double stake = numero_o(*gamba, "stake", 0.0, Lettura::anche_testo);
    if (e_piazzata(*gamba) && !book.empty() && stake > 0.0) {
        double delta = stake;
        double delta_pnl = 0.0;
        const auto it_vinta = gamba->find("vinta");
        const bool vinta_vera = vero_campo(*gamba, "vinta");
        const bool vinta_falsa =
            it_vinta != gamba->end() && it_vinta->is_boolean() && !it_vinta->get<bool>();
        if (liquidata && vero_campo(*gamba, "rimborsata")) {
            delta = 0.0;
        } else if (liquidata && vinta_vera) {
            // A win without valid odds was counted as a loss and credited nothing.
            const double ritorno = ritorno_gamba_vinta(*gamba);
            delta = arrotonda(stake - ritorno, 2);
            delta_pnl = -(ritorno - stake);
        } else if (liquidata && vinta_falsa) {
            delta_pnl = stake;
        }
        if (std::fabs(delta) > 1e-09) {
            muovi_disponibile(documento, book, delta);
        }
        if (liquidata && std::fabs(delta_pnl) > 1e-09) {
            (*sessione)["pnl_realizzato"] = arrotonda(
                numero_o(*sessione, "pnl_realizzato", 0.0, Lettura::anche_testo) + delta_pnl, 2);
        }
        const std::string id_gamba(gamba_id);
        aggiungi_movimento(documento, "correzione", book, delta, (*sessione)["id"], &id_gamba,
                           etichetta_gamba(*sessione, *gamba) + " gamba rimossa dal registro");
        sessione = _trova_sessione(documento, sessione_id);
    }
    Documento& gambe = (*sessione)["gambe"];
    for (std::size_t i = gambe.size(); i-- > 0;) {
        const std::string* id = campo_testo(gambe[i], "id");
        if (id && *id == gamba_id) {
            gambe.erase(i);
        }
    }
    if (!liquidata) {
        _ricalcola_stato_sessione(*sessione);
    }
    return *sessione;
}

} // namespace quillmere::portfolio
