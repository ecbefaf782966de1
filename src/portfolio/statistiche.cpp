#include "portfolio/statistiche.h"

#include "base/campi_json.h"
#include "base/numeri.h"
#include "base/testo.h"
#include "portfolio/ritorno_gamba.h"

#include <algorithm>
#include <limits>
#include <set>

#include <QDateTime>

namespace quillmere::portfolio {

namespace {

struct Gamba {
    std::string bookmaker;
    double stake = 0.0;
    std::optional<double> quota;
    std::optional<double> alert;
    std::optional<double> chiusura;
    std::string esito;
    double pnl = 0.0;
};

double pnl_della_gamba(const Documento& g, double stake) {
    if (vero_campo(g, "rimborsata")) {
        return 0.0;
    }
    const double quota = numero_o(g, "quota_giocata", 0.0, Lettura::anche_testo);
    if (vero_campo(g, "vinta") && !rifila(testo_campo(g, "bookmaker", "")).empty() &&
        quota >= 1.01) {
        return ritorno_gamba_vinta(g) - stake;
    }
    return -stake;
}

std::optional<double> quota_di(const Documento& g, std::string_view chiave) {
    const auto q = numero_campo(g, chiave, Lettura::anche_testo);
    return q && *q >= 1.0 ? q : std::nullopt;
}

std::vector<Gamba> gambe_piazzate(const Documento& s) {
    std::vector<Gamba> r;
    for (const auto& g : array_campo(s, "gambe")) {
        if (testo_campo(g, "stato", "") != GAMBA_PIAZZATA) {
            continue;
        }
        Gamba x;
        const std::string letto = testo_campo(g, "bookmaker", "");
        const std::string_view book = rifila(letto);
        x.bookmaker = std::string(book.empty() ? std::string_view("?") : book);
        x.stake = numero_o(g, "stake", 0.0, Lettura::anche_testo);
        x.quota = quota_di(g, "quota_giocata");
        x.alert = quota_di(g, "quota_alert");
        x.chiusura = quota_di(g, CHIAVE_QUOTA_CHIUSURA);
        x.esito = std::string(rifila(testo_campo(g, "esito", "")));
        x.pnl = pnl_della_gamba(g, x.stake);
        r.push_back(std::move(x));
    }
    return r;
}

// The smallest return over the session's outcomes at the alert odds, less the stakes; nothing
// when a placed leg has no alert odds.
std::optional<double> profitto_atteso_di(const Documento& s, const std::vector<Gamba>& piazzate) {
    std::set<std::string> esiti;
    for (const auto& g : array_campo(s, "gambe")) {
        if (const std::string e(rifila(testo_campo(g, "esito", ""))); !e.empty()) {
            esiti.insert(e);
        }
    }
    double staked = 0.0;
    for (const Gamba& g : piazzate) {
        if (!g.alert) {
            return std::nullopt;
        }
        staked += g.stake;
    }
    if (esiti.empty()) {
        return std::nullopt;
    }
    double minimo = std::numeric_limits<double>::infinity();
    for (const std::string& e : esiti) {
        double ritorno = 0.0;
        for (const Gamba& g : piazzate) {
            ritorno += g.esito == e ? arrotonda(g.stake * *g.alert, 2) : 0.0;
        }
        minimo = std::min(minimo, ritorno);
    }
    return minimo - staked;
}

// The settlement time (the creation time for a session settled without one).
std::optional<base::Istante> quando_liquidata(const Documento& s) {
    std::string quando = testo_campo(s, "liquidata_il", "");
    if (quando.empty()) {
        quando = testo_campo(s, "creata_il", "");
    }
    return base::istante_da_iso(rifila(quando), base::SenzaOffset::locale);
}

// "AAAA-MM" of the local month of an instant.
std::string mese(base::Istante istante) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(istante.time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(ms.count())
        .toLocalTime()
        .toString(QStringLiteral("yyyy-MM"))
        .toStdString();
}

void aggiungi(VoceStatistica& v, double volume, double pnl) {
    ++v.sessioni;
    v.volume += volume;
    v.pnl += pnl;
}

Documento json_voce(const VoceStatistica& v) {
    Documento r = Documento::object();
    r["sessioni"] = v.sessioni;
    r["volume"] = arrotonda(v.volume, 2);
    r["pnl"] = arrotonda(v.pnl, 2);
    return r;
}

Documento opzionale(std::optional<double> v, int decimali) {
    return v ? Documento(arrotonda(*v, decimali)) : Documento();
}

Documento json_mappa(const std::map<std::string, VoceStatistica>& m) {
    Documento r = Documento::object();
    for (const auto& [chiave, v] : m) {
        r[chiave] = json_voce(v);
    }
    return r;
}

void conta_aperta(Statistiche& r, const Documento& s) {
    ++r.aperte;
    for (const Gamba& g : gambe_piazzate(s)) {
        r.in_gioco += g.stake;
    }
}

void conta_liquidata(Statistiche& r, const Documento& s, base::Istante quando) {
    const std::vector<Gamba> piazzate = gambe_piazzate(s);
    const double pnl = numero_o(s, "pnl_realizzato", 0.0, Lettura::anche_testo);
    double volume = 0.0;
    std::set<std::string> book_sessione;
    for (const Gamba& g : piazzate) {
        volume += g.stake;
        VoceStatistica& b = r.per_bookmaker[g.bookmaker];
        b.volume += g.stake;
        b.pnl += g.pnl;
        if (book_sessione.insert(g.bookmaker).second) {
            ++b.sessioni;
        }
        if (g.quota) {
            r.somma_quote += *g.quota;
            ++r.gambe_con_quota;
            if (g.chiusura) {
                const double clv = *g.quota / *g.chiusura - 1.0;
                r.somma_clv += clv;
                ++r.gambe_clv;
                b.somma_clv += clv;
                ++b.gambe_clv;
            }
        }
    }
    ++r.sessioni_liquidate;
    r.volume += volume;
    r.pnl += pnl;
    if (const auto atteso = profitto_atteso_di(s, piazzate)) {
        r.profitto_atteso += *atteso;
        ++r.sessioni_con_atteso;
    } else {
        ++r.sessioni_senza_atteso;
    }
    std::string sport = sport_senza_competizione(testo_campo(s, "sport", ""));
    aggiungi(r.per_sport[sport.empty() ? "?" : sport], volume, pnl);
    std::string mercato(rifila(testo_campo(s, "mercato_etichetta", "")));
    if (mercato.empty()) {
        mercato = std::string(rifila(testo_campo(s, "mercato", "")));
    }
    aggiungi(r.per_mercato[mercato.empty() ? "?" : mercato], volume, pnl);
    aggiungi(r.per_mese[mese(quando)], volume, pnl);
}

} // namespace

double pnl_gamba(const Documento& gamba) {
    return pnl_della_gamba(gamba, numero_o(gamba, "stake", 0.0, Lettura::anche_testo));
}

std::string sport_senza_competizione(std::string_view sport) {
    const auto trattino = sport.find(" - ");
    return std::string(rifila(sport.substr(0, trattino)));
}

std::optional<double> yield_pct(double pnl, double volume) {
    if (arrotonda(volume, 2) <= 0.0) {
        return std::nullopt;
    }
    return arrotonda(pnl, 2) / arrotonda(volume, 2) * 100.0;
}

std::optional<double> clv_pct(double somma, int gambe) {
    if (gambe <= 0) {
        return std::nullopt;
    }
    return somma / gambe * 100.0;
}

Statistiche statistiche_periodo(const Documento& documento, std::optional<base::Istante> inizio,
                                std::optional<base::Istante> fine) {
    Statistiche r;
    for (const auto& s : array_campo(documento, "sessioni")) {
        const std::string stato = testo_campo(s, "stato", "");
        if (stato_aperto(stato)) {
            conta_aperta(r, s);
            continue;
        }
        if (stato != STATO_LIQUIDATA) {
            continue;
        }
        const auto quando = quando_liquidata(s);
        if (!quando || (inizio && *quando < *inizio) || (fine && *quando > *fine)) {
            continue;
        }
        conta_liquidata(r, s, *quando);
    }
    return r;
}

Documento json_statistiche(const Statistiche& s, const Documento& documento) {
    Documento r = Documento::object();
    r["sessioni_liquidate"] = s.sessioni_liquidate;
    r["volume"] = arrotonda(s.volume, 2);
    r["pnl"] = arrotonda(s.pnl, 2);
    r["yield_pct"] = opzionale(yield_pct(s.pnl, s.volume), 2);
    r["quota_media"] = s.gambe_con_quota > 0
                           ? Documento(arrotonda(s.somma_quote / s.gambe_con_quota, 3))
                           : Documento();
    r["profitto_atteso"] =
        s.sessioni_con_atteso > 0 ? Documento(arrotonda(s.profitto_atteso, 2)) : Documento();
    r["sessioni_senza_atteso"] = s.sessioni_senza_atteso;
    r["clv_pct"] = opzionale(clv_pct(s.somma_clv, s.gambe_clv), 2);
    r["aperte"] = s.aperte;
    r["in_gioco"] = arrotonda(s.in_gioco, 2);
    Documento book = Documento::object();
    const Documento& conti = oggetto_campo(documento, "conti");
    for (const auto& [chiave, v] : s.per_bookmaker) {
        Documento voce = json_voce(v);
        const auto conto = conti.find(chiave);
        voce["disponibile"] =
            conto != conti.end()
                ? Documento(
                      arrotonda(numero_o(*conto, "disponibile", 0.0, Lettura::anche_testo), 2))
                : Documento();
        voce["clv_pct"] = opzionale(clv_pct(v.somma_clv, v.gambe_clv), 2);
        book[chiave] = std::move(voce);
    }
    r["per_bookmaker"] = std::move(book);
    r["per_sport"] = json_mappa(s.per_sport);
    r["per_mercato"] = json_mappa(s.per_mercato);
    r["per_mese"] = json_mappa(s.per_mese);
    return r;
}

} // namespace quillmere::portfolio
