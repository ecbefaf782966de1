#include "board/ui/celle_tabellone.h"

#include "base/numeri.h"
#include "base/testi_importi.h"
#include "base/testo.h"
#include "base/ui/celle_bookmaker.h"
#include "board/dettaglio/ui/pannello_dettaglio.h"
#include "board/freschezza.h"
#include "board/inizio_vicino.h"
#include "board/saldi.h"
#include "board/ui/colonne.h"
#include "board/ui/eta_quote.h"

#include <algorithm>

namespace quillmere::board {

namespace {

using Livello = PosizioneRiga::Livello;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

Cella testo(QString t, const QColor& colore) {
    Cella c;
    c.testo = std::move(t);
    c.colore = colore;
    return c;
}

QColor colore_variazione(const VoceVariazione& v, const ColoriRighe& c, const QColor& base) {
    switch (v.colore) {
    case ColoreVariazione::salita:
        return c.quota_salita;
    case ColoreVariazione::scesa:
        return c.quota_scesa;
    case ColoreVariazione::nessuno:
        break;
    }
    return base;
}

QColor colore_avviso(const ColoriRighe& c) {
    const auto it = c.rischio.find("Medio");
    return it != c.rischio.end() && it->second.isValid() ? it->second : c.quota_scesa;
}

double stake_gamba(const RigaTabellone& r, std::size_t gamba) {
    if (!r.risultato || gamba >= r.risultato->stake.gambe.size()) {
        return 0.0;
    }
    return r.risultato->stake.gambe[gamba].stake;
}

// The bookmaker cell as a fresh cell shows it: logo and label, or the key alone.
Cella cella_book(IconeBookmaker& icone, const std::string& chiave, const QString& prefisso,
                 const QColor& base) {
    const TestiCellaBook t = testi_cella_book(chiave, prefisso, {});
    Cella c;
    c.colore = base;
    c.icona = icone.icona_book(chiave);
    if (c.icona) {
        c.testo = t.visibile;
        c.tooltip = t.tooltip;
    } else {
        c.testo = t.ripiego;
    }
    return c;
}

// Stake styling against the balance of the account at that bookmaker.
void stile_saldo(Cella& stake, Cella& book, const std::string& bookmaker, double importo,
                 const ContestoCelle& x, const QColor& base) {
    const QColor& scesa = x.colori.quota_scesa;
    const StileSaldoStake s = stile_saldo_stake(bookmaker, importo, x.decimali, x.saldi);
    switch (s.esito) {
    case StileSaldoStake::Esito::base:
        stake.colore = base;
        stake.grassetto = false;
        break;
    case StileSaldoStake::Esito::invariato:
        break;
    case StileSaldoStake::Esito::coperto:
        stake.tooltip = q(s.tooltip);
        stake.colore = base;
        stake.grassetto = false;
        if (book.colore == scesa) {
            book.colore = base;
        }
        break;
    case StileSaldoStake::Esito::insufficiente:
        stake.colore = scesa;
        stake.grassetto = true;
        stake.tooltip = q(s.tooltip);
        book.colore = scesa;
        if (!book.tooltip.contains(QStringLiteral("Saldo insufficiente"))) {
            book.tooltip = book.tooltip.isEmpty() ? q(s.tooltip)
                                                  : book.tooltip + QLatin1Char('\n') + q(s.tooltip);
        }
        break;
    }
}

// The age of a sub-row's price in the "Trovata" column.
Cella cella_eta(const RigaTabellone& r, const std::string& esito, const std::string& bookmaker,
                bool tolta, const ContestoCelle& x, const QColor& base) {
    const auto it = r.conferme_quota.find({esito, bookmaker});
    if (it == r.conferme_quota.end() || tolta) {
        return testo({}, base);
    }
    const double eta = eta_conferma(it->second, x.adesso);
    return testo(q(testo_eta_quota(eta, it->second.dal_ripristino)),
                 eta >= soglia_freschezza_secondi(x.config) ? colore_avviso(x.colori)
                                                            : x.colori.testo_muted);
}

Cella cella_data_evento(const RigaTabellone& r, const ContestoCelle& x) {
    Cella c = testo(q(r.inizio_testo), x.colori.testo_default);
    if (r.inizio_vicino) {
        c.testo += QStringLiteral(" \u25F7");
        c.tooltip = QStringLiteral("Inizia entro %1 min").arg(minuti_inizio_vicino(x.config));
    }
    return c;
}

Cella cella_surebet(const RigaTabellone& r, int colonna, const ContestoCelle& x) {
    const ColoriRighe& c = x.colori;
    Cella out = testo({}, c.testo_default);
    switch (colonna) {
    case COL_DATA_EVENTO:
        out = cella_data_evento(r, x);
        break;
    case COL_TROVATA:
        out.testo = q(_formatta_tempo_trascorso(x.adesso - r.primo_avvistamento));
        if (x.con_tooltip) {
            out.tooltip = tooltip_eta_piu_vecchia(r, x.adesso);
        }
        break;
    case COL_PROFITTO:
        if (r.risultato) {
            const double pct = r.risultato->stake.profitto_reale_pct;
            out.testo = q(testo_percento(pct, 2, Segno::sempre));
            out.colore = pct > 0 ? c.quota_salita : c.testo_default;
        }
        break;
    case COL_SPORT_BOOK:
        out.testo = q(r.sport);
        break;
    case COL_EVENTO_QUOTA:
        out.testo = q(r.match);
        break;
    case COL_MERCATO_ESITO:
        out.testo = q(r.mercato);
        break;
    case COL_PUNTATA:
        if (r.risultato) {
            out.testo = q(testo_euro_attaccato(r.risultato->stake.budget_reale, x.decimali));
        }
        break;
    case COL_RISCHIO: {
        const auto it = c.rischio.find(r.livello_rischio);
        out.testo = q(r.testo_rischio);
        out.colore = it != c.rischio.end() ? it->second : c.testo_default;
        out.tooltip = q(r.tooltip_rischio);
        break;
    }
    default:
        break;
    }
    if (r.a_rischio) {
        out.sfondo = c.a_rischio_rimozione;
    }
    return out;
}

Cella cella_gamba(const RigaTabellone& r, std::size_t i, int colonna, const ContestoCelle& x) {
    const ColoriRighe& c = x.colori;
    const GambaRiga& g = r.gambe[i];
    const QColor& base = c.testo_default;
    switch (colonna) {
    case COL_TROVATA:
        return cella_eta(r, g.esito, g.bookmaker, g.tolta, x, base);
    case COL_SPORT_BOOK:
    case COL_PUNTATA: {
        Cella book = cella_book(x.icone, g.bookmaker, {}, base);
        const double stake = stake_gamba(r, i);
        Cella puntata = testo(q(testo_euro_attaccato(stake, x.decimali)), base);
        if (!g.tolta) {
            stile_saldo(puntata, book, g.bookmaker, stake, x, base);
        }
        if (!g.url.empty()) {
            if (book.tooltip.isEmpty()) {
                book.tooltip = q(g.url);
            }
            if (book.colore != c.quota_scesa) {
                book.colore = c.link;
            }
        }
        return colonna == COL_SPORT_BOOK ? book : puntata;
    }
    case COL_EVENTO_QUOTA: {
        Cella e = testo(q(g.testo_evento), g.tolta ? c.quota_tolta : base);
        if (g.tolta) {
            e.tooltip = QString::fromUtf8(TOOLTIP_GAMBA_TOLTA);
        }
        return e;
    }
    case COL_QUOTA_PRECEDENTE:
        return testo(q(g.precedente.testo), colore_variazione(g.precedente, c, base));
    case COL_MERCATO_ESITO: {
        Cella m = testo(q(g.etichetta_esito), base);
        m.grassetto = true;
        return m;
    }
    case COL_CONSIGLIO_PUNTATA:
        return testo(q(g.consiglio), base);
    case COL_RISCHIO:
        return {};
    default:
        return testo({}, base);
    }
}

Cella cella_alternativa(const RigaTabellone& r, std::size_t i, std::size_t n, int colonna,
                        const ContestoCelle& x) {
    const ColoriRighe& c = x.colori;
    const GambaRiga& g = r.gambe[i];
    const AlternativaRiga& a = g.alternative[n];
    const QColor& base = c.testo_muted;
    switch (colonna) {
    case COL_TROVATA:
        return cella_eta(r, g.esito, a.bookmaker, a.tolta, x, base);
    case COL_SPORT_BOOK:
    case COL_PUNTATA: {
        Cella book = cella_book(x.icone, a.bookmaker, QStringLiteral("= "), base);
        const double stake = stake_gamba(r, i);
        Cella puntata = testo(q(testo_euro_attaccato(stake, x.decimali)), base);
        if (!a.url.empty()) {
            book.tooltip = q(a.url);
        }
        if (!a.tolta) {
            stile_saldo(puntata, book, a.bookmaker, stake, x, base);
        }
        return colonna == COL_SPORT_BOOK ? book : puntata;
    }
    case COL_EVENTO_QUOTA:
        return testo(q(a.testo_evento), a.tolta ? c.quota_tolta : base);
    case COL_QUOTA_PRECEDENTE:
        return testo(q(a.precedente.testo), colore_variazione(a.precedente, c, base));
    case COL_MERCATO_ESITO: {
        Cella m = testo(q(g.etichetta_esito), base);
        m.grassetto = true;
        return m;
    }
    case COL_RISCHIO:
        return {};
    default:
        return testo({}, base);
    }
}

// Sub-rows are numbered in building order: each leg, then its alternatives.
int ordine_inserimento(const RigaTabellone& r, const PosizioneRiga& p) {
    int ordine = 0;
    for (std::size_t i = 0; i < p.gamba && i < r.gambe.size(); ++i) {
        ordine += 1 + static_cast<int>(r.gambe[i].alternative.size());
    }
    return p.livello == Livello::alternativa ? ordine + 1 + static_cast<int>(p.alternativa)
                                             : ordine;
}

QVariant quota_da_evidenziare(const json& quota, bool tolta) {
    if (tolta || !quota.is_number()) {
        return {};
    }
    return quota.get<double>();
}

QVariant ruolo_sottoriga(const RigaTabellone& r, const PosizioneRiga& p, int ruolo) {
    const GambaRiga& g = r.gambe[p.gamba];
    const bool alternativa = p.livello == Livello::alternativa;
    const std::string& url = alternativa ? g.alternative[p.alternativa].url : g.url;
    const bool tolta = alternativa ? g.alternative[p.alternativa].tolta : g.tolta;
    switch (ruolo) {
    case RUOLO_URL_GAMBA:
        return url.empty() ? QVariant() : QVariant(q(url));
    case RUOLO_QUOTA_GAMBA:
        return url.empty() ? QVariant()
                           : quota_da_evidenziare(
                                 alternativa ? g.alternative[p.alternativa].quota : g.quota, tolta);
    case RUOLO_ORDINE_INSERIMENTO:
        return ordine_inserimento(r, p);
    case RUOLO_INDICE_GAMBA:
        return alternativa ? QVariant() : QVariant(static_cast<int>(p.gamba));
    case RUOLO_BOOKMAKER_GAMBA:
        return q(alternativa ? g.alternative[p.alternativa].bookmaker : g.bookmaker);
    case RUOLO_STAKE_GAMBA:
        return stake_gamba(r, p.gamba);
    default:
        return {};
    }
}

} // namespace

Cella cella_tabellone(const RigaTabellone& riga, const PosizioneRiga& p, int colonna,
                      const ContestoCelle& contesto) {
    switch (p.livello) {
    case Livello::surebet:
        return cella_surebet(riga, colonna, contesto);
    case Livello::gamba:
        return cella_gamba(riga, p.gamba, colonna, contesto);
    case Livello::alternativa:
        return cella_alternativa(riga, p.gamba, p.alternativa, colonna, contesto);
    }
    return {};
}

QVariant valore_ordinamento(const RigaTabellone& r, int colonna) {
    switch (colonna) {
    case COL_DATA_EVENTO:
        return r.inizio_epoca ? QVariant(*r.inizio_epoca) : QVariant();
    case COL_TROVATA:
        return r.primo_avvistamento;
    case COL_PROFITTO:
        return r.risultato ? QVariant(r.risultato->stake.profitto_reale_pct) : QVariant();
    case COL_SPORT_BOOK:
        return minuscolo(q(testo_campo(r.surebet, "sport")));
    case COL_EVENTO_QUOTA:
        return minuscolo(q(testo_campo(r.surebet, "match")));
    case COL_MERCATO_ESITO:
        return minuscolo(q(etichetta_mercato(r.surebet)));
    case COL_PUNTATA:
        return r.risultato ? QVariant(r.risultato->stake.budget_reale) : QVariant();
    default:
        return {};
    }
}

QVariant ruolo_tabellone(const RigaTabellone& riga, const PosizioneRiga& p, int colonna, int ruolo,
                         const ContestoCelle& contesto) {
    if (p.livello == Livello::surebet) {
        switch (ruolo) {
        case RUOLO_ID_SUREBET:
            return colonna == 0 ? QVariant(q(riga.chiave)) : QVariant();
        case RUOLO_VALORE_ORDINAMENTO:
            return valore_ordinamento(riga, colonna);
        case RUOLO_ORDINE_INSERIMENTO:
            return colonna == 0 ? QVariant(riga.primo_avvistamento) : QVariant();
        case RUOLO_EVIDENZA: {
            const QColor c = evidenza_riga(riga, contesto);
            return c.isValid() ? QVariant(c) : QVariant();
        }
        default:
            return {};
        }
    }
    if (colonna != 0 || p.gamba >= riga.gambe.size()) {
        return {};
    }
    return ruolo_sottoriga(riga, p, ruolo);
}

QColor evidenza_riga(const RigaTabellone& riga, const ContestoCelle& contesto) {
    if (riga.apparsa_dal_vivo <= 0.0) {
        return {};
    }
    const double durata = numero_campo(contesto.config, "evidenza_nuove_secondi").value_or(10.0);
    const double resto =
        durata > 0 ? 1.0 - (contesto.adesso - riga.apparsa_dal_vivo) / durata : 0.0;
    if (resto <= 0.0) {
        return {};
    }
    QColor colore = contesto.colori.quota_salita;
    colore.setAlpha(std::max(1, static_cast<int>(ALFA_EVIDENZA * std::min(1.0, resto))));
    return colore;
}

} // namespace quillmere::board
