#include "board/ui/disegnatore_riga.h"

#include "base/bookmaker/catalogo_bookmaker.h"
#include "base/campi_json.h"
#include "base/numeri.h"
#include "base/testo.h"
#include "base/ui/celle_bookmaker.h"
#include "board/dettaglio/ui/pannello_dettaglio.h"
#include "board/filtri.h"
#include "board/inizio_vicino.h"
#include "board/profitto_senza_ricerca.h"
#include "board/saldi.h"
#include "board/ui/colonne.h"
#include "board/ui/riga_albero.h"

#include <algorithm>
#include <cmath>

#include <QBrush>
#include <QFont>
#include <QIcon>

namespace quillmere::board {

namespace {

// What one cell must show; applied only where it differs from what the cell holds.
struct Cella {
    QString testo;
    QString tooltip;
    // An invalid colour clears the foreground role, and an absent icon clears the decoration.
    QColor colore;
    bool grassetto = false;
    std::optional<QIcon> icona;
};

// Writes a data role through the item's own list of values already written, so a repeated value
// returns without asking the item. A role kept here must not be changed by a direct setData: the
// list would still hold the old value, and writing that value again would be skipped.
void imposta_dato(QTreeWidgetItem* item, int col, int ruolo, const QVariant& valore) {
    auto* riga = static_cast<_RigaAlbero*>(item);
    // Column and role are packed into one int, the column above the low 16 bits. Column 3 with
    // _RUOLO_VALORE_ORDINAMENTO (Qt::UserRole + 3 = 259) gives 196608 + 259 = 196867.
    const int chiave = col << 16 | ruolo;
    for (auto& [k, v] : riga->dati_scritti) {
        if (k == chiave) {
            if (v == valore) {
                return;
            }
            v = valore;
            item->setData(col, ruolo, valore);
            return;
        }
    }
    // On the first write the list knows nothing of the item, so the value is noted and the item
    // itself is asked whether it differs.
    riga->dati_scritti.emplace_back(chiave, valore);
    if (item->data(col, ruolo) != valore) {
        item->setData(col, ruolo, valore);
    }
}

void scrivi_se_diverso(QTreeWidgetItem* item, int col, int ruolo, const QVariant& valore) {
    if (item->data(col, ruolo) != valore) {
        item->setData(col, ruolo, valore);
    }
}

// Brings one cell to the state of c, part by part. While the cell's memory is not valid each part
// is checked against the item; after that the memory alone decides which parts are looked at. col
// indexes celle_scritte directly, so it must be a real column.
void applica(QTreeWidgetItem* item, int col, const Cella& c, const QColor& sfondo = QColor()) {
    auto& scritta = static_cast<_RigaAlbero*>(item)->celle_scritte[static_cast<std::size_t>(col)];
    // QIcon has no equality operator, so icons are compared by cache key; 0 stands for no icon.
    const qint64 icona = c.icona ? c.icona->cacheKey() : 0;
    const bool nota = scritta.valida;
    auto scrivi = [item](int colonna, int ruolo, const QVariant& valore) {
        scrivi_se_diverso(item, colonna, ruolo, valore);
    };
    // A known cell holds what was last written into it: only the parts that differ are set.
    if (!nota || scritta.testo != c.testo) {
        scrivi(col, Qt::DisplayRole, c.testo.isEmpty() ? QVariant() : QVariant(c.testo));
    }
    if (!nota || scritta.tooltip != c.tooltip) {
        scrivi(col, Qt::ToolTipRole, c.tooltip.isEmpty() ? QVariant() : QVariant(c.tooltip));
    }
    if (!nota || scritta.colore != c.colore) {
        scrivi(col, Qt::ForegroundRole,
               c.colore.isValid() ? QVariant(QBrush(c.colore)) : QVariant());
    }
    if (!nota || scritta.grassetto != c.grassetto) {
        if (c.grassetto) {
            // The bold font is built once, at the first bold cell, and shared by the later ones.
            static const QVariant grassetto = [] {
                QFont f;
                f.setBold(true);
                return QVariant(f);
            }();
            scrivi(col, Qt::FontRole, grassetto);
        } else {
            scrivi(col, Qt::FontRole, QVariant());
        }
    }
    if (!nota || scritta.icona != icona) {
        const QVariant attuale = item->data(col, Qt::DecorationRole);
        if (c.icona) {
            if (!attuale.isValid() || attuale.value<QIcon>().cacheKey() != c.icona->cacheKey()) {
                item->setData(col, Qt::DecorationRole, *c.icona);
            }
        } else if (attuale.isValid()) {
            item->setData(col, Qt::DecorationRole, QVariant());
        }
    }
    if (!nota || scritta.sfondo != sfondo) {
        scrivi(col, Qt::BackgroundRole, sfondo.isValid() ? QVariant(QBrush(sfondo)) : QVariant());
    }
    // The memory is replaced as a whole after the writes, including the parts that did not change,
    // so the next call compares against the complete cell.
    scritta = {true, c.testo, c.tooltip, c.colore, c.grassetto, icona, sfondo};
}

// A cell with only a text and its colour.
void applica_testo(QTreeWidgetItem* item, int col, QString testo, const QColor& colore,
                   const QColor& sfondo) {
    Cella x;
    x.testo = std::move(testo);
    x.colore = colore;
    applica(item, col, x, sfondo);
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The bookmaker cell as `applica_cella_bookmaker` leaves a fresh cell; the texts and the logo
// depend on the key alone, so they are worked out once per key.
Cella cella_book(std::map<std::pair<QString, std::string>, DisegnatoreRiga::CellaBookBase>& cache,
                 IconeBookmaker& icone, const std::string& chiave, const QString& prefisso,
                 const QColor& base) {
    // The prefix is part of the key because it changes the text: a bookmaker drawn both as a leg
    // and as an alternative has two entries, one under "" and one under "= ". A missing logo is
    // remembered too, so the lookup is not repeated while the entry stays in the cache.
    auto it = cache.find(std::pair<QString, std::string>(prefisso, chiave));
    if (it == cache.end()) {
        DisegnatoreRiga::CellaBookBase b;
        const TestiCellaBook t = testi_cella_book(chiave, prefisso, {});
        b.icona = icone.icona_book(chiave);
        if (b.icona) {
            b.testo = t.visibile;
            b.tooltip = t.tooltip;
        } else {
            // Without a logo the tooltip stays empty, which lets the leg's address take its place
            // when the cell is written.
            b.testo = t.ripiego;
        }
        it = cache.emplace(std::pair<QString, std::string>(prefisso, chiave), std::move(b)).first;
    }
    Cella c;
    c.colore = base;
    c.testo = it->second.testo;
    c.tooltip = it->second.tooltip;
    c.icona = it->second.icona;
    return c;
}

// Expands a row until it has been seen expanded inside a tree. From then on the flag makes this
// return at once, so a row the user closes is not opened again by the next refresh.
void espandi(_RigaAlbero* riga) {
    if (riga->espansa) {
        return;
    }
    if (!riga->isExpanded()) {
        riga->setExpanded(true);
    }
    // Outside a tree nothing is expanded yet; the board expands rows as they enter it.
    riga->espansa = riga->treeWidget() != nullptr && riga->isExpanded();
}

// Keeps the bookmaker cell as it is before any balance mark. The stake pass starts again from this
// copy through cella_disegnata, so a warning from an earlier balance does not stay in the text
// once the money is there.
void ricorda_book(SottorigaDisegnata& s, const Cella& c) {
    s.testo_book = c.testo;
    s.tooltip_book = c.tooltip;
    s.icona_book = c.icona;
}

Cella cella_disegnata(const SottorigaDisegnata& s, const QColor& base) {
    Cella c;
    c.colore = base;
    c.testo = s.testo_book;
    c.tooltip = s.tooltip_book;
    c.icona = s.icona_book;
    return c;
}

// Stake styling against the balance of the account at that bookmaker.
void stile_saldo(Cella& stake, Cella& book, const std::string& bookmaker, double importo,
                 int decimali, const MappaSaldi& saldi, const QColor& base, const QColor& scesa) {
    const StileSaldoStake s = stile_saldo_stake(bookmaker, importo, decimali, saldi);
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
    case StileSaldoStake::Esito::insufficiente: {
        stake.colore = scesa;
        stake.grassetto = true;
        stake.tooltip = q(s.tooltip);
        book.colore = scesa;
        // The warning goes on a new line under an existing tooltip, and is left out when the
        // tooltip already contains one.
        if (!book.tooltip.contains(QStringLiteral("Saldo insufficiente"))) {
            book.tooltip = book.tooltip.isEmpty() ? q(s.tooltip)
                                                  : book.tooltip + QLatin1Char('\n') + q(s.tooltip);
        }
        break;
    }
    }
}

QColor colore_variazione(const VoceVariazione& v, const ColoriRighe& c) {
    switch (v.colore) {
    case ColoreVariazione::salita:
        return c.quota_salita;
    case ColoreVariazione::scesa:
        return c.quota_scesa;
    case ColoreVariazione::nessuno:
        break;
    }
    return {};
}

// A price whose text is 2.05 reads "Tolta (era 2.05)"; without a price text just "Tolta" remains.
QString testo_tolta(const json& quota) {
    const std::string t = testo_quota(quota);
    return t.empty() ? QStringLiteral("Tolta") : QStringLiteral("Tolta (era %1)").arg(q(t));
}

// A value that is not a JSON number gives an invalid QVariant, which leaves the role without a
// price.
QVariant variante_quota(const json& quota) {
    if (quota.is_number()) {
        return quota.get<double>();
    }
    return {};
}

// The cells left of the bookmaker are empty on every sub-row.
void svuota_colonne_iniziali(QTreeWidgetItem* riga, const QColor& colore) {
    for (int col = 0; col < COL_SPORT_BOOK; ++col) {
        Cella vuota;
        vuota.colore = colore;
        applica(riga, col, vuota);
    }
}

// The page a sub-row opens and the price it opens with (none for a dropped price).
void imposta_pagina(QTreeWidgetItem* riga, const std::string& url, const json& quota, bool tolta,
                    QString& url_disegnato) {
    if (url.empty()) {
        imposta_dato(riga, 0, _RUOLO_URL_GAMBA, QVariant());
        imposta_dato(riga, 0, _RUOLO_QUOTA_GAMBA, QVariant());
        return;
    }
    url_disegnato = q(url);
    imposta_dato(riga, 0, _RUOLO_URL_GAMBA, url_disegnato);
    imposta_dato(riga, 0, _RUOLO_QUOTA_GAMBA, tolta ? QVariant() : variante_quota(quota));
}

QString testo_chiocciola(const std::string& testo_quota) {
    return QStringLiteral("@") + (testo_quota.empty() ? QStringLiteral("?") : q(testo_quota));
}

// The price cell of a sub-row: "@2.05", or the dropped price in its own colour.
Cella cella_prezzo(const json& quota, const std::string& testo_q, bool tolta, const QColor& colore,
                   const ColoriRighe& c) {
    Cella x;
    x.colore = tolta ? c.quota_tolta : colore;
    x.testo = tolta ? testo_tolta(quota) : testo_chiocciola(testo_q);
    return x;
}

Cella cella_mercato(const QString& etichetta, const QColor& colore) {
    Cella c;
    c.testo = etichetta;
    c.colore = colore;
    c.grassetto = true;
    return c;
}

// The alternatives of each leg that are shown: hidden bookmakers are not.
std::vector<std::vector<std::size_t>> alternative_visibili(const json& gambe) {
    std::vector<std::vector<std::size_t>> visibili(gambe.size());
    for (std::size_t i = 0; i < gambe.size(); ++i) {
        const json& alts = array_campo(gambe[i], "alternative");
        for (std::size_t k = 0; k < alts.size(); ++k) {
            if (!bookmaker_nascosto(testo_campo(alts[k], "bookmaker"))) {
                visibili[i].push_back(k);
            }
        }
    }
    return visibili;
}

// Compares counts alone: as many children as legs, and under each leg as many children as visible
// alternatives. Which bookmakers they are does not matter, because a full draw rewrites the
// contents of reused rows.
bool stessa_forma(const QTreeWidgetItem* item, const std::vector<int>& alternative_per_gamba) {
    if (item->childCount() != static_cast<int>(alternative_per_gamba.size())) {
        return false;
    }
    for (int i = 0; i < item->childCount(); ++i) {
        if (item->child(i)->childCount() != alternative_per_gamba[static_cast<std::size_t>(i)]) {
            return false;
        }
    }
    return true;
}

// Sub-rows are reused when the row keeps its shape, rebuilt otherwise.
// True when the sub-rows were built anew.
bool prepara_sottorighe(_RigaAlbero* item, const std::vector<std::vector<std::size_t>>& visibili) {
    std::vector<int> forma;
    for (const auto& v : visibili) {
        forma.push_back(static_cast<int>(v.size()));
    }
    if (stessa_forma(item, forma)) {
        return false;
    }
    // takeChildren hands the items over to the caller, so they are deleted here; deleting a leg
    // deletes its alternatives with it. Pointers to sub-rows taken before this call are no longer
    // valid afterwards.
    for (QTreeWidgetItem* figlio : item->takeChildren()) {
        delete figlio;
    }
    // A row without sub-rows says so: laying out the board then skips asking whether it is
    // expanded, a lookup per row among every expanded row.
    const auto foglia = [](QTreeWidgetItem* riga) {
        riga->setFlags(riga->flags() | Qt::ItemNeverHasChildren);
    };
    // Giving the parent to the constructor appends the item to it, so child(i) is leg i and its
    // child(n) is the n-th visible alternative. The drawing code finds sub-rows by these
    // positions. Visible counts of 1 and 0 give two legs, the first with one child and the second
    // a leaf.
    for (const auto& v : visibili) {
        auto* riga_gamba = new _RigaAlbero(item);
        if (v.empty()) {
            foglia(riga_gamba);
        }
        for (std::size_t k = 0; k < v.size(); ++k) {
            foglia(new _RigaAlbero(riga_gamba));
        }
    }
    return true;
}

// What the items keep of the stakes: the sort values and each leg's stake.
void scrivi_valori_stake(RecordRiga& record) {
    _RigaAlbero* item = record.item;
    const auto& rs = record.risultato->stake;
    item->ordinamento_profitto = rs.profitto_reale_pct;
    item->ordinamento_puntata = rs.budget_reale;
    item->stake_gambe.resize(record.gambe_disegnate.size());
    for (std::size_t i = 0; i < record.gambe_disegnate.size(); ++i) {
        item->stake_gambe[i] = i < rs.gambe.size() ? rs.gambe[i].stake : 0.0;
    }
}

// The inputs of a postponed search, fixed when the row is drawn; the budget is the one already
// lowered to the ceiling.
struct RicercaRimandata {
    double budget = 0.0;
    double precisione = 0.0;
};

// The best stakes, searched when the row is first read.
void cerca_stake(RecordRiga& record, const RicercaRimandata& r) {
    record.risultato->stake = stakes::ottimizza_stakes_roi(
        record.quote_calcolo, r.budget, r.precisione, stakes::FINESTRA_OTTIMIZZAZIONE_EURO);
    record.roi_ottimizzato = record.risultato->stake.migliorato;
    scrivi_valori_stake(record);
}

// The cells the stakes decide: profit and stake of the surebet row, bookmaker and stake of each
// sub-row (the balance marks both).
void scrivi_celle_stake(RecordRiga& record, const ColoriRighe& c, const MappaSaldi& saldi,
                        int decimali, bool a_rischio) {
    if (!record.risultato) {
        return;
    }
    _RigaAlbero* item = record.item;
    const auto& rs = record.risultato->stake;
    const QColor sfondo = a_rischio ? c.a_rischio_rimozione : QColor();
    auto cella_top = [&](int col, QString testo, const QColor& colore) {
        applica_testo(item, col, std::move(testo), colore, sfondo);
    };
    cella_top(COL_PROFITTO, QStringLiteral("+") + q(testo_fisso(rs.profitto_reale_pct, 2)) + "%",
              rs.profitto_reale_pct > 0 ? c.quota_salita : c.testo_default);
    cella_top(COL_PUNTATA, q(testo_importo(rs.budget_reale, decimali)), c.testo_default);
    for (std::size_t i = 0; i < record.gambe_disegnate.size(); ++i) {
        const GambaDisegnata& g = record.gambe_disegnate[i];
        QTreeWidgetItem* riga = item->child(static_cast<int>(i));
        const double stake = i < rs.gambe.size() ? rs.gambe[i].stake : 0.0;
        const QString testo_stake = q(testo_importo(stake, decimali));

        Cella book = cella_disegnata(g.gamba, c.testo_default);
        Cella puntata;
        puntata.testo = testo_stake;
        puntata.colore = c.testo_default;
        // A dropped leg is not checked against the balance, so its stake keeps the default colour
        // and gets no warning.
        if (!g.gamba.tolta) {
            stile_saldo(puntata, book, g.gamba.bookmaker, stake, decimali, saldi, c.testo_default,
                        c.quota_scesa);
        }
        if (!g.gamba.url.isEmpty()) {
            if (book.tooltip.isEmpty()) {
                book.tooltip = g.gamba.url;
            }
            // The link colour comes after the balance check and gives way to it: a bookmaker short
            // of money keeps the warning colour even when it has an address.
            if (book.colore != c.quota_scesa) {
                book.colore = c.link;
            }
        }
        applica(riga, COL_SPORT_BOOK, book);
        applica(riga, COL_PUNTATA, puntata);

        // Alternatives show the stake of their leg, in the muted colour, but each is checked
        // against the balance of its own bookmaker.
        for (std::size_t n = 0; n < g.alternative.size(); ++n) {
            const SottorigaDisegnata& a = g.alternative[n];
            QTreeWidgetItem* ra = riga->child(static_cast<int>(n));
            Cella book_alt = cella_disegnata(a, c.testo_muted);
            Cella pu;
            pu.testo = testo_stake;
            pu.colore = c.testo_muted;
            // The address is set before the balance check, so a warning is added on a line below
            // it instead of being overwritten by it. Unlike a leg, an alternative does not take
            // the link colour.
            if (!a.url.isEmpty()) {
                book_alt.tooltip = a.url;
            }
            if (!a.tolta) {
                stile_saldo(pu, book_alt, a.bookmaker, stake, decimali, saldi, c.testo_muted,
                            c.quota_scesa);
            }
            applica(ra, COL_SPORT_BOOK, book_alt);
            applica(ra, COL_PUNTATA, pu);
        }
    }
}

} // namespace

DisegnatoreRiga::DisegnatoreRiga(const json& config, FonteSaldi saldi, IconeBookmaker& icone)
    : config_(config)
    , saldi_(std::move(saldi))
    , icone_(icone)
    , colori_(colori_righe_tema("notte")) {}

// Takes the colours and balances once, for the rows drawn with these settings. A waiting row holds
// the shared pointer, so the snapshot lives as long as a row may still need it. A non-null rimanda
// is also what allows a light draw to postpone its cells.
DisegnatoreRiga::Impostazioni DisegnatoreRiga::impostazioni_rimandate() const {
    Impostazioni i = impostazioni();
    i.rimanda = std::make_shared<const Istantanea>(Istantanea{colori_, saldi_()});
    return i;
}

// Reads the configuration into one value that can be passed to the draw of many rows. A budget
// that is missing falls back to 100.0, and the decimals follow from the precision so that stakes
// are written at the step they are computed with.
DisegnatoreRiga::Impostazioni DisegnatoreRiga::impostazioni() const {
    Impostazioni i;
    i.preferenza = vero_campo(config_, "preferisci_book_conti", true);
    i.budget = numero_campo(config_, "budget").value_or(100.0);
    i.protezione = vero_campo(config_, "protezione_puntate_attiva", true);
    i.precisione = numero_campo(config_, "precisione_stake_euro")
                       .value_or(stakes::PRECISIONE_STAKE_EURO_DEFAULT);
    i.decimali = stakes::decimali_per_precisione(i.precisione);
    i.soglia_profitto = soglia_profitto_minimo(config_);
    i.solo_inizio_vicino = vero_campo(config_, "solo_inizio_vicino");
    i.filtri_surebet = std::make_shared<const json>(impostazioni_filtri_surebet(config_));
    return i;
}

// Remembers the filter's answer per row and asks again after a full draw or a change of the filter
// settings. The filter itself reads config_; the copy in imp serves to notice the change, so imp
// must come from the current configuration.
bool DisegnatoreRiga::passa_filtri_surebet_memoria(RecordRiga& record, bool completo,
                                                   const Impostazioni& imp) {
    if (imp.filtri_surebet == nullptr) {
        return passa_filtri_surebet(record.surebet, config_);
    }
    if (imp.filtri_surebet != filtri_visti_) {
        // A new pointer with equal content keeps the generation, which matters because
        // impostazioni() makes a new copy on each call. With different content the counter moves,
        // say from 4 to 5, and a row still marked 4 is filtered again when it is next drawn.
        if (filtri_visti_ == nullptr || *filtri_visti_ != *imp.filtri_surebet) {
            ++generazione_filtri_;
        }
        filtri_visti_ = imp.filtri_surebet;
    }
    // A full draw follows every change of the stored surebet.
    if (completo || record.filtri_generazione != generazione_filtri_) {
        record.passa_filtri_surebet = passa_filtri_surebet(record.surebet, config_);
        record.filtri_generazione = generazione_filtri_;
    }
    return record.passa_filtri_surebet;
}

// For a single row: reads the settings afresh and, since rimanda is not set, writes the stake
// cells before returning.
bool DisegnatoreRiga::disegna(RecordRiga& record, const std::string& chiave, bool a_rischio,
                              bool nascosta_a_mano, double adesso) {
    return disegna(record, chiave, a_rischio, nascosta_a_mano, adesso, impostazioni());
}

// Returns whether the row is visible, and sets the item's hidden state to match. A hidden row is
// drawn and remembered like the others, so it is up to date when it appears.
bool DisegnatoreRiga::disegna(RecordRiga& record, const std::string& chiave, bool a_rischio,
                              bool nascosta_a_mano, double adesso, const Impostazioni& imp) {
    _RigaAlbero* item = record.item;
    // What waited is drawn again below, from the new stakes.
    item->celle_in_attesa = nullptr;
    json& surebet = record.surebet;
    const MappaSaldi& saldi = saldi_();
    bool completo = record.disegno_da_rifare;
    // The preference rewrites the legs inside the stored surebet, so the row must then be drawn in
    // full. With the preference off, surebet_cambiata is neither read nor cleared: it still takes
    // effect when the preference is turned on, and until then a full draw depends on the other
    // conditions.
    if (imp.preferenza && (record.surebet_cambiata || record.saldi_preferenza != saldi)) {
        _applica_preferenza_conti_alle_gambe(surebet, saldi, true);
        record.surebet_cambiata = false;
        record.saldi_preferenza = saldi;
        completo = true;
    }

    const bool protezione = imp.protezione;
    if (!record.quote_manuali.empty()) {
        // Done before the comparison with disegno_quote_manuali, so that whatever it changes in
        // the manual odds counts as a change and leads to a full draw.
        pulisci_quote_manuali(record.quote_manuali, surebet);
    }
    // Only the stakes can have changed since the last refresh: the cells that do not depend on
    // them still hold what this refresh would write.
    completo = completo || record.disegno_generazione != generazione_ ||
               record.disegno_a_rischio != a_rischio || record.disegno_protezione != protezione ||
               record.disegno_quote_manuali != record.quote_manuali;
    // A full draw does not postpone: it may have rebuilt the sub-rows, and their bookmaker and
    // stake cells are written by the stake pass alone.
    const bool rimandare = imp.rimanda != nullptr && !completo;
    RisultatoRiga risultato;
    if (!completo && record.risultato) {
        // The odds and the ceiling change only with the surebet or the manual odds, which draw
        // the row in full.
        risultato.quote = std::move(record.risultato->quote);
    } else {
        record.importo_massimo = numero_campo(surebet, "importo_massimo_consigliato");
        const json& gambe = array_campo(surebet, "gambe");
        risultato.quote.reserve(gambe.size());
        for (std::size_t i = 0; i < gambe.size(); ++i) {
            // A manual price takes the place of the leg's own in both lists. One entry is added
            // per leg, even when its price is not a number, so the positions keep matching the leg
            // indices.
            const auto manuale = record.quote_manuali.find(static_cast<int>(i));
            risultato.quote.push_back(manuale != record.quote_manuali.end()
                                          ? json(manuale->second)
                                          : campo_o(gambe[i], "quota"));
        }
        record.quote_calcolo.clear();
        for (const json& quota : risultato.quote) {
            record.quote_calcolo.push_back(numero(quota));
        }
    }
    double budget = imp.budget;
    std::optional<double> tetto;
    // A ceiling of 0 or none at all means no limit. With a budget of 100, a ceiling of 40 gives
    // 40, while a ceiling of 150 leaves 100; tetto is set in both cases and goes on to the risk
    // tooltip.
    if (protezione && record.importo_massimo && *record.importo_massimo != 0.0) {
        tetto = *record.importo_massimo;
        budget = std::min(budget, *tetto);
    }
    const std::vector<std::optional<double>>& quote_calcolo = record.quote_calcolo;
    const double precisione = imp.precisione;
    std::optional<bool> profitto_noto;
    // Plain stakes for the budget may be enough to tell whether the row passes the profit
    // threshold. If they are, the optimising search waits until the row is read; if not,
    // profitto_noto stays empty and the search runs now, because visibility needs the answer.
    if (rimandare && imp.stake_su_richiesta) {
        risultato.stake = stakes::ricalcola_per_budget(quote_calcolo, budget, precisione);
        profitto_noto =
            profitto_noto_senza_ricerca(risultato.stake, quote_calcolo, imp.soglia_profitto);
    }
    if (!profitto_noto) {
        risultato.stake = stakes::ottimizza_stakes_roi(quote_calcolo, budget, precisione,
                                                       stakes::FINESTRA_OTTIMIZZAZIONE_EURO);
    }
    const int decimali = imp.decimali;
    record.roi_ottimizzato = risultato.stake.migliorato;
    const auto& rs = risultato.stake;

    const ColoriRighe& c = colori_;
    // Surebet row.
    const QColor sfondo = a_rischio ? c.a_rischio_rimozione : QColor();
    auto cella_top = [&](int col, QString testo, const QColor& colore) {
        applica_testo(item, col, std::move(testo), colore, sfondo);
    };
    // Written on light draws too, because the elapsed time grows with adesso even when the surebet
    // does not change.
    cella_top(COL_TROVATA, q(_formatta_tempo_trascorso(adesso - record.primo_avvistamento)),
              c.testo_default);
    if (completo) {
        const json commence = campo_o(surebet, "commence_time");
        const std::string sport = testo_campo(surebet, "sport");
        const std::string match = testo_campo(surebet, "match");
        const std::string mercato = etichetta_mercato(surebet);
        // The start is formatted and converted again only when its JSON value differs from the
        // last one read.
        if (!record.inizio_letto || *record.inizio_letto != commence) {
            record.inizio_letto = commence;
            record.inizio_testo = _formatta_data_evento(commence);
            record.inizio_epoca = _epoch_da_commence_time(commence);
        }
        // Worked out on full draws; light draws use the stored flag in their visibility test.
        record.inizio_vicino = inizia_entro(record.inizio_epoca, adesso, config_);
        Cella data;
        data.testo = q(record.inizio_testo);
        data.colore = c.testo_default;
        if (record.inizio_vicino) {
            data.testo += QStringLiteral(" \u25F7");
            data.tooltip = QStringLiteral("Inizia entro %1 min").arg(minuti_inizio_vicino(config_));
        }
        applica(item, COL_DATA_EVENTO, data, sfondo);
        cella_top(COL_SPORT_BOOK, sport.empty() ? QStringLiteral("?") : q(sport), c.testo_default);
        cella_top(COL_EVENTO_QUOTA, match.empty() ? QStringLiteral("?") : q(match),
                  c.testo_default);
        cella_top(COL_QUOTA_PRECEDENTE, {}, c.testo_default);
        cella_top(COL_MERCATO_ESITO, mercato.empty() ? QStringLiteral("?") : q(mercato),
                  c.testo_default);
        cella_top(COL_CONSIGLIO_PUNTATA, {}, c.testo_default);
        {
            std::string livello = testo_campo(surebet, "livello_rischio");
            // A surebet without a level takes the colour of "Medio"; a level that the colour table
            // does not hold takes the default text colour.
            if (livello.empty()) {
                livello = "Medio";
            }
            const auto it = c.rischio.find(livello);
            Cella x;
            x.testo = q(testo_rischio(surebet));
            x.colore = it != c.rischio.end() ? it->second : c.testo_default;
            // The tooltip depends on the ceiling, and the ceiling on the protection setting, which
            // is why a change of that setting forces a full draw.
            x.tooltip = q(tooltip_rischio(surebet, tetto));
            applica(item, COL_RISCHIO, x, sfondo);
        }
        imposta_dato(item, 0, _RUOLO_ID_SUREBET, q(chiave));
        const auto& epoca = record.inizio_epoca;
        // Sort values are kept apart from the shown text: times as numbers, so they order by time
        // and not by their formatting, and texts in lower case, so capitals do not affect the
        // order.
        imposta_dato(item, COL_DATA_EVENTO, _RUOLO_VALORE_ORDINAMENTO,
                     epoca ? QVariant(*epoca) : QVariant());
        imposta_dato(item, COL_TROVATA, _RUOLO_VALORE_ORDINAMENTO, record.primo_avvistamento);
        imposta_dato(item, COL_SPORT_BOOK, _RUOLO_VALORE_ORDINAMENTO, minuscolo(q(sport)));
        imposta_dato(item, COL_EVENTO_QUOTA, _RUOLO_VALORE_ORDINAMENTO, minuscolo(q(match)));
        imposta_dato(item, COL_MERCATO_ESITO, _RUOLO_VALORE_ORDINAMENTO, minuscolo(q(mercato)));
        imposta_dato(item, 0, _RUOLO_ORDINE_INSERIMENTO, record.primo_avvistamento);
        // The new result is passed separately because record.risultato still holds the previous
        // one at this point.
        disegna_sottorighe(record, a_rischio, risultato);
        record.disegno_da_rifare = false;
        record.disegno_generazione = generazione_;
        record.disegno_a_rischio = a_rischio;
        record.disegno_protezione = protezione;
        record.disegno_quote_manuali = record.quote_manuali;
    }

    // What the stakes decide in every sub-row, but their cells.
    bool tutte_tolte = !record.gambe_disegnate.empty();
    for (std::size_t i = 0; i < record.gambe_disegnate.size(); ++i) {
        tutte_tolte = tutte_tolte && record.gambe_disegnate[i].gamba.tolta;
        auto* riga = static_cast<_RigaAlbero*>(item->child(static_cast<int>(i)));
        if (riga->childCount() > 0) {
            espandi(riga);
        }
    }
    espandi(item);
    // Asked even when the row is hidden anyway: its memory must follow the surebet.
    const bool filtri_surebet = passa_filtri_surebet_memoria(record, completo, imp);
    const bool profitto =
        profitto_noto.value_or(passa_soglia_profitto(rs.profitto_reale_pct, imp.soglia_profitto));
    const bool visibile = !tutte_tolte && !nascosta_a_mano && profitto && filtri_surebet &&
                          (record.inizio_vicino || !imp.solo_inizio_vicino);
    // The move takes the stakes that rs refers to, so rs must not be read below this line.
    // scrivi_valori_stake reads the result from the record and therefore comes after it.
    record.risultato = std::move(risultato);
    record.visibile = visibile;
    // Even a postponed row gets sort values now; they come from the provisional stakes until its
    // search has run.
    scrivi_valori_stake(record);
    if (rimandare) {
        std::optional<RicercaRimandata> ricerca;
        // A search is still owed only if the profit test was settled without it; otherwise the
        // final stakes are there and just the cells wait.
        if (profitto_noto) {
            ricerca = RicercaRimandata{budget, precisione};
        }
        // The callback holds a plain pointer to the record, so the record must keep its address
        // for as long as the callback may run. Once vivo_ is gone, at the latest with this object,
        // the callback does nothing. The search comes before the cells, which read its result.
        item->celle_in_attesa = [r = &record, ist = imp.rimanda, vivo = std::weak_ptr(vivo_),
                                 decimali, a_rischio, ricerca = std::move(ricerca)] {
            if (vivo.expired()) {
                return;
            }
            if (ricerca) {
                cerca_stake(*r, *ricerca);
            }
            scrivi_celle_stake(*r, ist->colori, ist->saldi, decimali, a_rischio);
        };
    } else {
        scrivi_celle_stake(record, c, saldi, decimali, a_rischio);
    }
    // Equal values mean the item is in the wrong state, since one says hidden and the other
    // visible; setHidden is called just then.
    if (item->isHidden() == visibile) {
        item->setHidden(!visibile);
    }
    return visibile;
}

namespace {

// A live alternative price is compared with the memory; a dropped one shows what was kept.
Cella cella_precedente_alternativa(MemoriaVariazioni& memoria, const ColoriRighe& c,
                                   const std::pair<std::string, std::string>& coppia, bool tolta,
                                   const json& quota, const std::string& testo_q) {
    Cella prec;
    prec.colore = c.testo_muted;
    // An alternative that is not dropped but has no numeric price also goes to the lookup below.
    // That lookup uses find, so it adds no entry to the memory.
    if (!tolta && numero(quota)) {
        const VoceVariazione va = _variazione_quota(memoria, coppia, numero(quota), testo_q);
        prec.testo = q(va.testo);
        if (va.colore != ColoreVariazione::nessuno) {
            prec.colore = colore_variazione(va, c);
        }
        return prec;
    }
    const auto it = memoria.find(coppia);
    if (it != memoria.end()) {
        prec.testo = q(it->second.testo);
        if (it->second.colore != ColoreVariazione::nessuno) {
            prec.colore = colore_variazione(it->second, c);
        }
    }
    return prec;
}

} // namespace

void DisegnatoreRiga::disegna_sottorighe(RecordRiga& record, bool a_rischio,
                                         const RisultatoRiga& risultato) {
    const json& gambe = array_campo(record.surebet, "gambe");
    const GambeInGioco in_gioco = gambe_in_gioco(record, a_rischio);
    const auto visibili = alternative_visibili(gambe);
    // Must come before the loop, which takes the sub-rows by position and needs one for each leg
    // and visible alternative.
    if (prepara_sottorighe(record.item, visibili)) {
        ++ricostruzioni_;
    }

    // Clears the notes of the previous draw, including the addresses, which imposta_pagina leaves
    // alone when there is none.
    record.gambe_disegnate.assign(gambe.size(), {});
    // One counter runs through the legs and their alternatives in drawing order: a first leg with
    // two alternatives takes 0, 1 and 2, and the second leg starts at 3.
    int ordine = 0;
    for (std::size_t i = 0; i < gambe.size(); ++i) {
        const auto it = in_gioco.consiglio.find(i);
        // A dropped leg shows no advice, even when the map has one for it.
        const std::string consiglio =
            in_gioco.tolta[i] || it == in_gioco.consiglio.end() ? std::string() : it->second;
        const std::string esito = testo_campo(gambe[i], "esito");
        const GambaInDisegno g{i, gambe[i], risultato.quote[i], esito,
                               q(_etichetta_esito_mercato(esito, record.surebet))};
        disegna_gamba(record, g, in_gioco.tolta[i], consiglio, ordine);
        QTreeWidgetItem* riga = record.item->child(static_cast<int>(i));
        const json& alts = array_campo(gambe[i], "alternative");
        GambaDisegnata& disegnata = record.gambe_disegnate[i];
        disegnata.esito = esito;
        disegnata.alternative.resize(visibili[i].size());
        for (std::size_t n = 0; n < visibili[i].size(); ++n) {
            // n is the position among the sub-rows, visibili[i][n] the position in the surebet's
            // array; they differ as soon as a hidden bookmaker comes before.
            disegna_alternativa(record, g, alts[visibili[i][n]], riga->child(static_cast<int>(n)),
                                disegnata.alternative[n], ordine);
        }
    }
}

// Writes the cells that do not depend on the stakes. The bookmaker cell is only noted in the
// record, and the stake cell is not touched: the stake pass writes both, since the balance can
// mark them.
void DisegnatoreRiga::disegna_gamba(RecordRiga& record, const GambaInDisegno& g, bool tolta,
                                    const std::string& consiglio, int& ordine) {
    const ColoriRighe& c = colori_;
    const json& quota = g.quota;
    const std::size_t i = g.indice;
    SottorigaDisegnata& disegnata = record.gambe_disegnate[i].gamba;
    QTreeWidgetItem* riga = record.item->child(static_cast<int>(i));
    const std::string bookmaker = testo_campo(g.gamba, "bookmaker");
    const std::string testo_q = testo_quota(quota);
    disegnata.bookmaker = bookmaker;
    ricorda_book(disegnata, cella_book(celle_book_, icone_, bookmaker, {}, c.testo_default));
    disegnata.tolta = tolta;

    imposta_dato(riga, 0, _RUOLO_ORDINE_INSERIMENTO, ordine++);
    imposta_dato(riga, 0, _RUOLO_INDICE_GAMBA, static_cast<int>(i));
    imposta_dato(riga, 0, _RUOLO_BOOKMAKER_GAMBA, q(bookmaker));

    Cella evento = cella_prezzo(quota, testo_q, tolta, c.testo_default, c);
    if (tolta) {
        evento.tooltip = QString::fromUtf8(TOOLTIP_GAMBA_TOLTA);
    }
    // The memory is keyed by outcome and bookmaker and is shared with the alternatives, so a named
    // bookmaker that passes from one role to the other under the same outcome finds its own entry.
    const VoceVariazione v =
        _variazione_quota(record.variazioni_quota, {g.esito, bookmaker}, numero(quota), testo_q);
    Cella precedente;
    precedente.testo = q(v.testo);
    precedente.colore =
        v.colore == ColoreVariazione::nessuno ? c.testo_default : colore_variazione(v, c);
    Cella consiglio_cella;
    consiglio_cella.colore = c.testo_default;
    consiglio_cella.testo = consiglio.empty() ? QString() : q(consiglio);
    imposta_pagina(riga, testo_campo(g.gamba, "url"), quota, tolta, disegnata.url);
    svuota_colonne_iniziali(riga, c.testo_default);
    applica(riga, COL_EVENTO_QUOTA, evento);
    applica(riga, COL_QUOTA_PRECEDENTE, precedente);
    applica(riga, COL_MERCATO_ESITO, cella_mercato(g.etichetta_esito, c.testo_default));
    applica(riga, COL_CONSIGLIO_PUNTATA, consiglio_cella);
}

void DisegnatoreRiga::disegna_alternativa(RecordRiga& record, const GambaInDisegno& g,
                                          const json& alt, QTreeWidgetItem* ra,
                                          SottorigaDisegnata& da, int& ordine) {
    const ColoriRighe& c = colori_;
    std::string bk_alt = testo_campo(alt, "bookmaker");
    // The "?" replaces an empty name from here on: in the cell, the price memory and the balance
    // check.
    if (bk_alt.empty()) {
        bk_alt = "?";
    }
    const json quota_alt = _quota_effettiva_alternativa(alt, g.quota);
    const bool alt_tolta = vero_campo(alt, "tolta");
    const std::string testo_qa = testo_quota(quota_alt);
    da.bookmaker = bk_alt;
    ricorda_book(da, cella_book(celle_book_, icone_, bk_alt, QStringLiteral("= "), c.testo_muted));
    da.tolta = alt_tolta;

    imposta_dato(ra, 0, _RUOLO_ORDINE_INSERIMENTO, ordine++);
    imposta_dato(ra, 0, _RUOLO_BOOKMAKER_GAMBA, q(bk_alt));

    // A dropped alternative shows the odds it last had itself, never the leg's.
    Cella ev = cella_prezzo(alt_tolta ? quota_vista_alternativa(alt) : quota_alt, testo_qa,
                            alt_tolta, c.testo_muted, c);
    // A live alternative whose odds count as equal to the leg's says so, as in "@2.05 (stessa
    // quota)".
    if (!alt_tolta && _quote_equivalenti(g.quota, quota_alt)) {
        ev.testo += QStringLiteral(" (stessa quota)");
    }
    imposta_pagina(ra, testo_campo(alt, "url"), quota_alt, alt_tolta, da.url);
    svuota_colonne_iniziali(ra, c.testo_muted);
    applica(ra, COL_EVENTO_QUOTA, ev);
    applica(ra, COL_QUOTA_PRECEDENTE,
            cella_precedente_alternativa(record.variazioni_quota, c, {g.esito, bk_alt}, alt_tolta,
                                         quota_alt, testo_qa));
    applica(ra, COL_MERCATO_ESITO, cella_mercato(g.etichetta_esito, c.testo_muted));
    // The advice belongs to the leg's row, so this column stays empty on its alternatives.
    Cella vuota;
    vuota.colore = c.testo_muted;
    applica(ra, COL_CONSIGLIO_PUNTATA, vuota);
}

} // namespace quillmere::board
