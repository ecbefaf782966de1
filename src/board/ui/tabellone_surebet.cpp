/*
 * Keeps the board of surebets: one record per key in `righe_`, tied to a tree row that
 * `disegnatore_` draws. Messages are handled at once or through a queue emptied in short batches;
 * while `lotto_` is set, insertions, sorting, counting and notifications gather in the batch. A
 * whole-board refresh may leave stake cells waiting on the items, so code that needs a row's
 * result goes through `record()` or completes the waiting rows first. Redraws of rows in the tree
 * run with the model's signals blocked and are announced once afterwards.
 */
#include "board/ui/tabellone_surebet.h"

#include "base/campi_json.h"
#include "board/filtri.h"
#include "board/freschezza.h"
#include "board/inizio_vicino.h"
#include "board/ui/colonne.h"
#include "board/ui/dati_dettaglio_riga.h"
#include "board/ui/delegato_evidenza.h"
#include "board/ui/eta_quote.h"
#include "board/ui/larghezze_colonne.h"
#include "board/ui/riga_albero.h"
#include "feed/messaggio_surebet.h"

#include <algorithm>

#include <QDateTime>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTreeWidget>

namespace quillmere::board {

namespace {

// Work of one batch before the rest of the queue waits for the next turn of the event loop:
// with the sort, the layout and the painting that follow, a turn stays well within 50 ms.
constexpr qint64 LAVORO_PER_GIRO_MS = 8;

double ora_di_sistema() {
    // Seconds with the milliseconds as fraction: 1500 ms becomes 1.5. Ages, cooldown and highlight
    // are all differences between times in this unit.
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

void prepara_albero(QTreeWidget* albero) {
    albero->setColumnCount(NUMERO_COLONNE);
    albero->setHeaderLabels(INTESTAZIONI());
    albero->setAlternatingRowColors(true);
    albero->setUniformRowHeights(true);
    albero->setContextMenuPolicy(Qt::CustomContextMenu);
    // With Qt's own sorting on, the tree would sort again as cells are written; the board sorts by
    // itself once a change is complete.
    albero->setSortingEnabled(false);
    QHeaderView* h = albero->header();
    h->setStretchLastSection(false);
    h->setMinimumSectionSize(52);
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(false);
    struct Col {
        int indice;
        int larghezza;
        QHeaderView::ResizeMode modo;
    };
    const Col colonne[] = {
        {COL_DATA_EVENTO, 92, QHeaderView::ResizeToContents},
        {COL_TROVATA, 62, QHeaderView::ResizeToContents},
        {COL_PROFITTO, 68, QHeaderView::ResizeToContents},
        {COL_SPORT_BOOK, 128, QHeaderView::Interactive},
        {COL_EVENTO_QUOTA, 210, QHeaderView::Stretch},
        {COL_QUOTA_PRECEDENTE, 100, QHeaderView::ResizeToContents},
        {COL_MERCATO_ESITO, 118, QHeaderView::Interactive},
        {COL_PUNTATA, 76, QHeaderView::ResizeToContents},
    };
    for (const auto& c : colonne) {
        // In the stretched and fit-to-contents columns this width is only a starting value, since
        // the resize mode set next takes over.
        albero->setColumnWidth(c.indice, c.larghezza);
        h->setSectionResizeMode(c.indice, c.modo);
    }
    albero->setColumnHidden(COL_CONSIGLIO_PUNTATA, true);
    albero->setColumnHidden(COL_RISCHIO, true);
}

} // namespace

TabelloneSurebet::TabelloneSurebet(Dipendenze dipendenze, QWidget* genitore_albero, QObject* parent)
    : QObject(parent)
    , dip_(std::move(dipendenze))
    , albero_(new QTreeWidget(genitore_albero))
    , disegnatore_(*dip_.config, dip_.saldi, dip_.icone ? *dip_.icone : icone_programma()) {
    // The clock can be supplied from outside; whatever replaces it must return seconds, like the
    // default.
    if (!dip_.adesso) {
        dip_.adesso = ora_di_sistema;
    }
    // Without a parent widget the tree is the board's own.
    albero_proprio_ = genitore_albero == nullptr;
    prepara_albero(albero_);
    new LarghezzeColonne(albero_);
    // A timer, not a posted call: between two batches the loop also serves the other timers,
    // the painting and the user's input.
    turno_.setSingleShot(true);
    turno_.setInterval(0);
    connect(&turno_, &QTimer::timeout, this, &TabelloneSurebet::smaltisci_coda);
    albero_->setItemDelegate(new DelegatoEvidenza(albero_));
    timer_evidenze_.setInterval(INTERVALLO_EVIDENZE_MS);
    connect(&timer_evidenze_, &QTimer::timeout, this, &TabelloneSurebet::_aggiorna_evidenze);
    connect(albero_, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) {
        if (auto* riga = dynamic_cast<_RigaAlbero*>(item)) {
            riga->espansa = false;
        }
    });
}

TabelloneSurebet::~TabelloneSurebet() {
    // With a parent widget, Qt's parent-child ownership deletes the tree.
    if (albero_proprio_) {
        delete albero_;
    }
}

// Finds a row and first writes its waiting cells, so that the caller reads a current result and no
// postponed work runs after the caller has changed the record. The pointer stays good until that
// row is erased, because a map does not move its elements when others come and go.
RecordRiga* TabelloneSurebet::record(const std::string& chiave) {
    const auto it = righe_.find(chiave);
    if (it == righe_.end()) {
        return nullptr;
    }
    it->second.item->scrivi_celle_in_attesa();
    return &it->second;
}

const std::map<std::string, RecordRiga>& TabelloneSurebet::righe() const {
    completa_righe_in_attesa();
    return righe_;
}

// Writes the cells of every row that still waits. The flag only says that some row may be waiting:
// rows already read have done their work, and asking them again does nothing.
void TabelloneSurebet::completa_righe_in_attesa() const {
    if (!righe_in_attesa_) {
        return;
    }
    for (const auto& [chiave, r] : righe_) {
        r.item->scrivi_celle_in_attesa();
    }
    righe_in_attesa_ = false;
}

bool TabelloneSurebet::colonna_di_stake(std::optional<int> colonna) {
    // Without a sort column the optional is empty and equals neither constant, so the answer is
    // false.
    return colonna == COL_PROFITTO || colonna == COL_PUNTATA;
}

std::optional<DatiDettaglio> TabelloneSurebet::dati_dettaglio_selezionata() const {
    if (!chiave_selezionata_) {
        return std::nullopt;
    }
    const auto it = righe_.find(*chiave_selezionata_);
    if (it == righe_.end()) {
        return std::nullopt;
    }
    // The waiting work includes the search for the best stakes, so it must run before the result
    // is looked at.
    it->second.item->scrivi_celle_in_attesa();
    if (!it->second.risultato) {
        return std::nullopt;
    }
    const bool a_rischio = a_rischio_rimozione_.count(*chiave_selezionata_) != 0;
    return dati_dettaglio_riga(it->second, a_rischio, *dip_.config, dip_.adesso());
}

void TabelloneSurebet::_on_nuova_surebet(const json& surebet, const QString& id_entry,
                                         bool catch_up) {
    _gestisci_messaggio(surebet, id_entry, catch_up);
    // The id `ripristino` marks rows restored from a snapshot, which are no entries of the stream
    // to report back. Entries that were skipped are still reported.
    if (id_entry != QLatin1String("ripristino")) {
        emit voce_gestita(id_entry);
    }
}

void TabelloneSurebet::accoda_messaggio(const json& surebet, const QString& id_entry,
                                        bool catch_up) {
    coda_.push_back({surebet, id_entry, catch_up});
    // A timer already running is left alone: starting it again for each message would push the
    // waiting batch back.
    if (!turno_.isActive()) {
        turno_.start();
    }
}

// Handles queued messages in arrival order for about one time slice, then closes the batch and
// lets the event loop run. `lotto_` points to a local here, so it must be null again before the
// function ends.
void TabelloneSurebet::smaltisci_coda() {
    QElapsedTimer tempo;
    tempo.start();
    Lotto lotto;
    lotto_ = &lotto;
    std::vector<QString> gestite;
    // The first message runs whatever it costs, so the queue always advances. Time is checked only
    // between messages: one of 5 ms followed by one of 20 ms ends the batch at about 25 ms,
    // because 5 is still below 8.
    while (!coda_.empty() && (gestite.empty() || tempo.elapsed() < LAVORO_PER_GIRO_MS)) {
        MessaggioInCoda m = std::move(coda_.front());
        coda_.pop_front();
        // One message at a time, a refresh without a sort comes after the sort of the full
        // message before it: the batch sorts there too.
        if (lotto.riordino_dovuto && !m.catch_up && m.surebet.is_object() &&
            feed::tipo_messaggio(m.surebet) != feed::TipoMessaggio::completa) {
            applica_lotto(lotto);
        }
        _gestisci_messaggio(m.surebet, m.id_entry, m.catch_up);
        gestite.push_back(std::move(m.id_entry));
    }
    // Detached before closing, so that a slot reached by the signals below acts on the board at
    // once instead of adding to a batch that is ending.
    lotto_ = nullptr;
    chiudi_lotto(lotto);
    // Only now is every entry of the batch in the tree.
    for (const QString& id : gestite) {
        if (id != QLatin1String("ripristino")) {
            Q_EMIT voce_gestita(id);
        }
    }
    // A slot called above may have queued a message and started the timer already.
    if (!coda_.empty() && !turno_.isActive()) {
        turno_.start();
    }
}

// Puts the gathered rows into the tree and sorts if a full message asked for it. It also runs in
// the middle of a batch, so it leaves the list empty and the flag down for what follows. Insertion
// comes first, so that the sort covers the new rows too.
void TabelloneSurebet::applica_lotto(Lotto& lotto) {
    // Newest on top: the last new row was created last. All of them enter the tree at once:
    // every insertion walks each expanded row the view remembers.
    std::reverse(lotto.nuove.begin(), lotto.nuove.end());
    inserisci_nel_albero(lotto.nuove);
    lotto.nuove.clear();
    if (lotto.riordino_dovuto) {
        _riordina_se_attivo();
    }
    lotto.riordino_dovuto = false;
}

// Does once what each message would do alone: insertion and sort, then the count, the detail and
// last the notifications, when the rows are already in the tree.
void TabelloneSurebet::chiudi_lotto(Lotto& lotto) {
    applica_lotto(lotto);
    _aggiorna_conteggio_lista();
    // A selected row that is still visible needs its detail refreshed only if the batch touched
    // it; one that is gone or hidden loses the selection.
    if (chiave_selezionata_ && riga_visibile(*chiave_selezionata_)) {
        if (lotto.selezionata_toccata) {
            Q_EMIT dettaglio_da_aggiornare(QString::fromStdString(*chiave_selezionata_));
        }
    } else {
        verifica_selezione();
    }
    if (!lotto.da_notificare.empty() && dip_.notificatore != nullptr) {
        dip_.notificatore->_segnala_opportunita_insieme(lotto.da_notificare);
    }
}

// Applies one message to its row. Removal, at-risk and return messages act on an existing row and
// end here; a full surebet creates or replaces the row, draws it, asks for a sort and may notify.
// With a batch open, the steps that concern the whole board are left to it.
void TabelloneSurebet::_gestisci_messaggio(const json& surebet, const QString& id_entry,
                                           bool catch_up) {
    // The snapshot already gave the current state; replaying old messages would notify
    // surebets that are gone.
    if (catch_up || !surebet.is_object()) {
        return;
    }
    const std::string chiave = feed::chiave_riga(surebet, id_entry.toStdString());
    switch (feed::tipo_messaggio(surebet)) {
    case feed::TipoMessaggio::rimozione:
        _rimuovi_riga(chiave);
        return;
    case feed::TipoMessaggio::a_rischio:
        _imposta_rischio_rimozione(chiave, true, campo_o(surebet, "gambe_tolte", false),
                                   campo_o(surebet, "quote_attuali", json::object()),
                                   campo_o(surebet, "stato_linee", json::object()));
        return;
    case feed::TipoMessaggio::rientro:
        _imposta_rischio_rimozione(chiave, false);
        return;
    case feed::TipoMessaggio::completa:
        break;
    }
    const bool ripristino = id_entry == QLatin1String("ripristino");
    // The configuration is saved only when the surebet added something to it, not at every
    // message.
    if (registra_valori_surebet(*dip_.config, surebet) && dip_.salva_config) {
        dip_.salva_config();
    }
    const double adesso = dip_.adesso();
    auto it = righe_.find(chiave);
    _RigaAlbero* nuova = nullptr;
    if (it == righe_.end()) {
        auto* item = new _RigaAlbero();
        nuova = item;
        RecordRiga r;
        r.item = item;
        // The row's age counts from the message's `trovata_il`, or from now when that cannot be
        // read.
        r.primo_avvistamento =
            numero_campo(surebet, "trovata_il", Lettura::anche_testo).value_or(adesso);
        // A restored row counts as just notified, so the cooldown applies to it: with 120 seconds,
        // a live update 60 seconds later stays silent and one after 130 may notify. A live row
        // starts at 0.0, which means never notified.
        r.ultima_azione = ripristino ? adesso : 0.0;
        // What the snapshot restores was there before the start: only a live arrival is new.
        r.apparsa_dal_vivo = ripristino ? 0.0 : adesso;
        it = righe_.emplace(chiave, std::move(r)).first;
        if (!ripristino) {
            evidenziate_.insert(chiave);
        }
    }
    RecordRiga& r = it->second;
    r.surebet = surebet;
    registra_conferme(r.conferme_quota, surebet, adesso, ripristino);
    // Both flags are needed: this one has the account preference applied again, the next has every
    // cell drawn again and not just those that depend on the stakes.
    r.surebet_cambiata = true;
    r.disegno_da_rifare = true;
    if (nuova != nullptr) {
        // A new row is drawn before it enters the tree, where no view listens yet, and is then
        // inserted complete.
        disegnatore_.disegna(r, chiave, a_rischio_rimozione_.count(chiave) != 0,
                             nascoste_manualmente_.count(chiave) != 0, adesso);
        if (lotto_ != nullptr) {
            lotto_->nuove.push_back(nuova);
        } else {
            inserisci_nel_albero({nuova});
            dopo_aggiornamento_riga(chiave, r.visibile);
        }
    } else {
        _aggiorna_riga(chiave);
    }
    // The ages are drawn after the row because its sub-rows must exist by then. A new row needs no
    // repaint of its own, as its insertion brings one.
    if (disegna_eta_quote(r, adesso, soglia_freschezza_secondi(*dip_.config),
                          disegnatore_.colori()) &&
        nuova == nullptr) {
        albero_->viewport()->update();
    }
    if (nuova != nullptr && !ripristino) {
        evidenzia(r, adesso);
    }
    if (lotto_ != nullptr) {
        lotto_->riordino_dovuto = true;
    } else {
        _riordina_se_attivo();
    }

    const bool visibile = r.visibile;
    const double cooldown = numero_campo(*dip_.config, "cooldown_locale_secondi").value_or(120.0);
    const bool mai = r.ultima_azione == 0.0;
    // Notifies only for a live, visible row not hidden by hand, once the cooldown has passed. With
    // 120 seconds and a last notification at 1000, a message at 1119 is silent and one at 1120
    // notifies. The time moves only when a notification is due, so silent updates do not prolong
    // the wait.
    if (!ripristino && nascoste_manualmente_.count(chiave) == 0 && visibile &&
        (mai || adesso - r.ultima_azione >= cooldown)) {
        r.ultima_azione = adesso;
        if (lotto_ != nullptr) {
            // A copy, because later messages of the batch may change or remove the row before the
            // notifications go out.
            lotto_->da_notificare.push_back(r.surebet);
        } else if (dip_.notificatore != nullptr) {
            dip_.notificatore->_segnala_opportunita(r.surebet);
        }
    }
}

// Loads a snapshot as a single batch, so that thousands of rows cost one insertion, one sort and
// one count. It adds and updates rows but removes none, and elements that are not objects are
// skipped.
void TabelloneSurebet::_on_surebet_ripristinate(const json& lista) {
    if (!lista.is_array()) {
        return;
    }
    Lotto lotto;
    lotto_ = &lotto;
    for (const auto& elemento : lista) {
        if (!elemento.is_object()) {
            continue;
        }
        feed::SnapshotDiviso diviso = feed::dividi_snapshot(elemento);
        const std::string chiave = feed::chiave_riga(diviso.surebet);
        _gestisci_messaggio(diviso.surebet, QStringLiteral("ripristino"), false);
        // The at-risk state comes after the full surebet because it applies only to a row that
        // already exists.
        if (diviso.a_rischio) {
            const json& m = *diviso.a_rischio;
            _imposta_rischio_rimozione(chiave, true, campo_o(m, "gambe_tolte", false),
                                       campo_o(m, "quote_attuali", json::object()),
                                       campo_o(m, "stato_linee", json::object()));
        }
    }
    lotto_ = nullptr;
    lotto.riordino_dovuto = true;
    chiudi_lotto(lotto);
}

void TabelloneSurebet::inserisci_nel_albero(const std::vector<_RigaAlbero*>& nuove) {
    if (nuove.empty()) {
        return;
    }
    // Read before the insertion, which would make the tree non-empty.
    const bool vuoto = albero_->topLevelItemCount() == 0;
    QList<QTreeWidgetItem*> elenco;
    elenco.reserve(static_cast<qsizetype>(nuove.size()));
    for (auto* item : nuove) {
        elenco.push_back(item);
    }
    // The tree owns the items from here on. Expanding and hiding work only on items already in a
    // view, so they follow the insertion.
    albero_->insertTopLevelItems(0, elenco);
    espandi_nuove(nuove, vuoto);
}

void TabelloneSurebet::espandi_nuove(const std::vector<_RigaAlbero*>& nuove,
                                     bool albero_era_vuoto) {
    // Expanding everything at once is possible only when all rows are new: otherwise it would open
    // again the rows the user had collapsed.
    if (albero_era_vuoto && nuove.size() > 1) {
        albero_->expandAll();
    } else {
        for (auto* item : nuove) {
            item->setExpanded(true);
            for (int i = 0; i < item->childCount(); ++i) {
                if (item->child(i)->childCount() > 0) {
                    item->child(i)->setExpanded(true);
                }
            }
        }
    }
    for (auto* item : nuove) {
        const std::string chiave = item->data(0, _RUOLO_ID_SUREBET).toString().toStdString();
        const RecordRiga* r = record(chiave);
        // Hidden state cannot be set while the row is drawn outside the tree, so it is taken from
        // the record now.
        item->setHidden(r == nullptr || !r->visibile);
    }
}

// Marks a row as at risk or takes the mark away, then draws it again in full. An unknown key is
// ignored. When at risk, the message's odds and line states and the legs' alternatives are worked
// into the stored surebet first, and the dropped legs are kept beside it.
void TabelloneSurebet::_imposta_rischio_rimozione(const std::string& chiave, bool a_rischio,
                                                  const json& gambe_tolte,
                                                  const json& quote_attuali,
                                                  const json& stato_linee) {
    RecordRiga* r = record(chiave);
    if (r == nullptr) {
        return;
    }
    if (a_rischio) {
        a_rischio_rimozione_.insert(chiave);
        json in_vigore = gambe_tolte;
        json& surebet = r->surebet;
        const json& gambe = array_campo(surebet, "gambe");
        const bool con_alternative = std::any_of(gambe.begin(), gambe.end(), [](const json& g) {
            return !array_campo(g, "alternative").empty();
        });
        // Fresh odds or line states are reason enough to go through the legs; so are stored
        // alternatives, even when the message carries no data.
        const bool con_dati = (quote_attuali.is_object() && !quote_attuali.empty()) ||
                              (stato_linee.is_object() && !stato_linee.empty());
        if (surebet.is_object() && (con_dati || con_alternative)) {
            // The list returned here, and not the one in the message, becomes the row's dropped
            // legs.
            in_vigore = _promuovi_alternative_se_serve(
                surebet, gambe_tolte, quote_attuali, stato_linee, dip_.saldi(),
                vero_campo(*dip_.config, "preferisci_book_conti", true));
        } else if (quote_attuali.is_object() && !quote_attuali.empty() &&
                   surebet.contains("gambe") && surebet["gambe"].is_array()) {
            for (auto& g : surebet["gambe"]) {
                const auto q = numero_campo(quote_attuali, testo_campo(g, "bookmaker"));
                if (q && *q != 0.0) {
                    g["quota"] = *q;
                }
            }
        }
        r->gambe_tolte = std::move(in_vigore);
        r->surebet_cambiata = true;
    } else {
        // The return clears only the mark and the dropped legs; the stored surebet stays as it is
        // until a full message replaces it.
        a_rischio_rimozione_.erase(chiave);
        r->gambe_tolte.reset();
    }
    r->disegno_da_rifare = true;
    _aggiorna_riga(chiave);
}

void TabelloneSurebet::_rimuovi_riga(const std::string& chiave) {
    const auto it = righe_.find(chiave);
    if (it == righe_.end()) {
        return;
    }
    _RigaAlbero* item = it->second.item;
    // A row created in this same batch may not be in the tree yet. It must leave the list before
    // it is deleted, or the batch would insert a destroyed item.
    if (lotto_ != nullptr) {
        auto& nuove = lotto_->nuove;
        nuove.erase(std::remove(nuove.begin(), nuove.end(), item), nuove.end());
    }
    // Deleting the current item lets the view move current and selection to a neighbour:
    // the detail panel would then follow a surebet the user never chose.
    const auto della_riga = [item](QTreeWidgetItem* x) {
        while (x != nullptr && x != item) {
            x = x->parent();
        }
        return x != nullptr;
    };
    const auto scelti = albero_->selectedItems();
    if (della_riga(albero_->currentItem()) ||
        std::any_of(scelti.begin(), scelti.end(), della_riga)) {
        albero_->selectionModel()->clearSelection();
        // `NoUpdate` takes the current item away without selecting anything else.
        albero_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    // Deleting the item also takes it and its sub-rows out of the tree. The record goes right
    // after, since its pointer is no longer good.
    delete item;
    righe_.erase(it);
    // `chiave` is still read after the erase, so callers must not pass a reference to the map's
    // own key. The marks go with the row: the same surebet arriving again is neither hidden nor at
    // risk. A highlight left in `evidenziate_` is dropped at its next update.
    nascoste_manualmente_.erase(chiave);
    a_rischio_rimozione_.erase(chiave);
    if (chiave_selezionata_ == chiave) {
        chiave_selezionata_.reset();
        Q_EMIT dettaglio_da_svuotare();
    } else if (lotto_ == nullptr) {
        verifica_selezione();
    }
    if (lotto_ == nullptr) {
        _aggiorna_conteggio_lista();
    }
}

// Draws every row again after a change that concerns the whole board, then sorts, announces the
// count and refreshes the detail. Stake cells may be left for the first read, so that the cost
// follows the rows that are looked at.
void TabelloneSurebet::_ricalcola_e_rifiltra_tutto() {
    if (!evidenziate_.empty()) {
        _aggiorna_evidenze();
    }
    const double adesso = dip_.adesso();
    QAbstractItemModel* modello = albero_->model();
    // Comparing this counter before and after tells whether any row had its sub-rows rebuilt,
    // which decides how the view is told.
    const std::uint64_t ricostruzioni = disegnatore_.ricostruzioni();
    int visibili = 0;
    {
        // Every written cell would tell the view: it hears of the board once, after it is drawn.
        // Rows whose other cells stay write their stake cells when first read: the view reads
        // only the rows it paints.
        const QSignalBlocker blocco(modello);
        DisegnatoreRiga::Impostazioni impostazioni = disegnatore_.impostazioni_rimandate();
        // Sorting by a stake column reads every row's stakes at once.
        impostazioni.stake_su_richiesta = !colonna_di_stake(colonna_ordinamento_);
        // Never lowered here: rows left waiting by an earlier refresh may still be, even when this
        // one postpones nothing.
        righe_in_attesa_ = righe_in_attesa_ || impostazioni.stake_su_richiesta;
        for (auto& [chiave, r] : righe_) {
            if (disegnatore_.disegna(r, chiave, a_rischio_rimozione_.count(chiave) != 0,
                                     nascoste_manualmente_.count(chiave) != 0, adesso,
                                     impostazioni)) {
                ++visibili;
            }
        }
    }
    if (disegnatore_.ricostruzioni() != ricostruzioni) {
        // Sub-rows were rebuilt unheard: the view lays the board out again.
        Q_EMIT modello->layoutAboutToBeChanged();
        Q_EMIT modello->layoutChanged();
    } else {
        // Only cells changed and the columns keep their widths: painting again is enough, where
        // a change over the whole board would make the view walk each of its rows.
        albero_->viewport()->update();
    }
    _riordina_se_attivo();
    // The visible rows were counted while drawing, which spares another pass over the records.
    annuncia_conteggio(visibili);
    if (chiave_selezionata_ && riga_visibile(*chiave_selezionata_)) {
        Q_EMIT dettaglio_da_aggiornare(QString::fromStdString(*chiave_selezionata_));
    } else {
        verifica_selezione();
    }
}

// Choosing the same column again turns the order round, and a new column starts ascending: column
// 2 twice gives ascending then descending, and column 3 after it ascending.
void TabelloneSurebet::_ordina_per_colonna(int colonna) {
    if (colonna_ordinamento_ == colonna) {
        ordine_ordinamento_ =
            ordine_ordinamento_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        colonna_ordinamento_ = colonna;
        ordine_ordinamento_ = Qt::AscendingOrder;
    }
    // The comparison reads the stake values straight from the items, without triggering the
    // waiting work, so they must be written before sorting.
    if (colonna_di_stake(colonna)) {
        completa_righe_in_attesa();
    }
    QHeaderView* h = albero_->header();
    h->setSortIndicatorShown(true);
    h->setSortIndicator(colonna, ordine_ordinamento_);
    albero_->sortItems(colonna, ordine_ordinamento_);
}

void TabelloneSurebet::_riordina_se_attivo() {
    if (colonna_ordinamento_) {
        if (colonna_di_stake(colonna_ordinamento_)) {
            completa_righe_in_attesa();
        }
        // Comparing two rows asks the tree for its sort column, so the header is brought in line
        // before the check below.
        albero_->header()->setSortIndicator(*colonna_ordinamento_, ordine_ordinamento_);
        // A stable sort leaves a board in order as it is; sorting would still lay it out again.
        const bool discendente = ordine_ordinamento_ == Qt::DescendingOrder;
        bool in_ordine = true;
        for (int i = 1, n = albero_->topLevelItemCount(); i < n && in_ordine; ++i) {
            const QTreeWidgetItem& prima = *albero_->topLevelItem(i - 1);
            const QTreeWidgetItem& dopo = *albero_->topLevelItem(i);
            // Only neighbours are compared, and equal ones count as in order. Descending, profits
            // 3, 2, 2 pass and nothing moves, while 2, 3 fail because 2 < 3, and the rows are
            // sorted.
            in_ordine = discendente ? !(prima < dopo) : !(dopo < prima);
        }
        if (in_ordine) {
            return;
        }
        // Sub-rows compare by building order, in which they already are: only the surebet rows
        // need sorting.
        albero_->invisibleRootItem()->sortChildren(*colonna_ordinamento_, ordine_ordinamento_);
    }
}

void TabelloneSurebet::_aggiorna_colonna_tempo() {
    const double adesso = dip_.adesso();
    QAbstractItemModel* modello = albero_->model();
    {
        // One change for the column, not one per row.
        const QSignalBlocker blocco(modello);
        const double soglia = soglia_freschezza_secondi(*dip_.config);
        for (auto& [chiave, r] : righe_) {
            // The text is written without passing through the row drawing, so the remembered cell
            // no longer matches; marking it invalid makes the next refresh write the cell instead
            // of trusting the memory.
            r.item->celle_scritte[COL_TROVATA].valida = false;
            r.item->setText(COL_TROVATA, QString::fromStdString(_formatta_tempo_trascorso(
                                             adesso - r.primo_avvistamento)));
            disegna_eta_quote(r, adesso, soglia, disegnatore_.colori());
        }
    }
    // The sub-rows' ages changed with the signals blocked: the view paints them again.
    albero_->viewport()->update();
    if (chiave_selezionata_ && righe_.count(*chiave_selezionata_) != 0) {
        Q_EMIT dettaglio_da_aggiornare(QString::fromStdString(*chiave_selezionata_));
    }
    aggiorna_inizi_vicini(adesso);
    // An empty board has no last row to build an index from. The range covers the whole column, so
    // it holds even if the rows were sorted just above.
    if (const int n = albero_->topLevelItemCount(); n > 0) {
        Q_EMIT modello->dataChanged(modello->index(0, COL_TROVATA),
                                    modello->index(n - 1, COL_TROVATA));
    }
}

void TabelloneSurebet::aggiorna_inizi_vicini(double adesso) {
    // Only the rows whose event came within the window (or started) are drawn again.
    std::vector<std::string> cambiate;
    for (const auto& [chiave, r] : righe_) {
        // Compared with the state last drawn, so a row is picked up both when it enters the window
        // and when it leaves it. The keys are gathered first, since drawing a row emits signals
        // and should not happen in the middle of this loop.
        if (inizia_entro(r.inizio_epoca, adesso, *dip_.config) != r.inizio_vicino) {
            cambiate.push_back(chiave);
        }
    }
    for (const auto& chiave : cambiate) {
        righe_[chiave].disegno_da_rifare = true;
        _aggiorna_riga(chiave);
    }
    if (!cambiate.empty()) {
        _aggiorna_conteggio_lista();
        _riordina_se_attivo();
    }
}

// Sets a new row's background by how much of its highlight time is left, and tells whether any is.
// Callers drop the key from `evidenziate_` when the answer is false.
bool TabelloneSurebet::evidenzia(RecordRiga& r, double adesso) {
    const double durata = numero_campo(*dip_.config, "evidenza_nuove_secondi").value_or(10.0);
    // With 10 seconds, a row that appeared 4 seconds ago has 0.6 left and gets 60% of the full
    // alpha. A duration of zero or less turns highlights off.
    const double resto = durata > 0 ? 1.0 - (adesso - r.apparsa_dal_vivo) / durata : 0.0;
    if (resto <= 0.0 || r.apparsa_dal_vivo <= 0.0) {
        r.item->imposta_evidenza(QColor());
        return false;
    }
    QColor colore = disegnatore_.colori().quota_salita;
    // The upper limit matters if the clock steps back and more than the whole time seems left; the
    // lower one keeps the alpha from reaching 0 before the time is over.
    colore.setAlpha(std::max(1, static_cast<int>(ALFA_EVIDENZA * std::min(1.0, resto))));
    r.item->imposta_evidenza(colore);
    // The timer runs only while something is highlighted: started here, it is stopped by
    // `_aggiorna_evidenze` when no key remains.
    if (!timer_evidenze_.isActive()) {
        timer_evidenze_.start();
    }
    return true;
}

void TabelloneSurebet::_aggiorna_evidenze() {
    const double adesso = dip_.adesso();
    for (auto it = evidenziate_.begin(); it != evidenziate_.end();) {
        const auto r = righe_.find(*it);
        // Keys of removed rows are dropped here too, as removal leaves them in the set.
        if (r == righe_.end() || !evidenzia(r->second, adesso)) {
            it = evidenziate_.erase(it);
        } else {
            ++it;
        }
    }
    if (evidenziate_.empty()) {
        timer_evidenze_.stop();
    }
    // The highlight is kept outside the item's roles and changing it tells the view nothing, so
    // the repaint is asked for here, also after the last one fades.
    albero_->viewport()->update();
}

void TabelloneSurebet::_aggiorna_conteggio_lista() {
    // The record knows what its row shows: asking the view costs a lookup per row.
    int visibili = 0;
    for (const auto& [chiave, r] : righe_) {
        if (r.visibile) {
            ++visibili;
        }
    }
    annuncia_conteggio(visibili);
}

void TabelloneSurebet::annuncia_conteggio(int visibili) {
    // Stored before the signal, so that a slot reading the count finds the new value.
    conteggio_ = visibili;
    Q_EMIT conteggio_cambiato(visibili);
}

// Draws one row again and tells the view once. Callers that changed the stored surebet or its
// at-risk state must set `disegno_da_rifare` first, or only the cells that depend on the stakes
// are sure to be drawn.
void TabelloneSurebet::_aggiorna_riga(const std::string& chiave) {
    RecordRiga* r = record(chiave);
    if (r == nullptr) {
        return;
    }
    // A refresh also tells whether the highlight of a new row is over.
    if (evidenziate_.count(chiave) != 0 && !evidenzia(*r, dip_.adesso())) {
        evidenziate_.erase(chiave);
    }
    const bool a_rischio = a_rischio_rimozione_.count(chiave) != 0;
    const bool a_mano = nascoste_manualmente_.count(chiave) != 0;
    // Negative while a row created in the current batch still waits for insertion: it is drawn
    // without any announcement.
    const int posizione = albero_->indexOfTopLevelItem(r->item);
    if (posizione < 0) {
        // Not in the tree yet: nobody listens.
        dopo_aggiornamento_riga(chiave,
                                disegnatore_.disegna(*r, chiave, a_rischio, a_mano, dip_.adesso()));
        return;
    }
    QAbstractItemModel* modello = albero_->model();
    const std::uint64_t ricostruzioni = disegnatore_.ricostruzioni();
    bool visibile = false;
    {
        // As for the whole board: the view hears of the row once, after it is drawn.
        const QSignalBlocker blocco(modello);
        visibile = disegnatore_.disegna(*r, chiave, a_rischio, a_mano, dip_.adesso());
    }
    // Sub-rows rebuilt with the signals blocked are unknown to the view, which has to lay the tree
    // out again; otherwise it is enough to announce the row's cells.
    if (disegnatore_.ricostruzioni() != ricostruzioni) {
        Q_EMIT modello->layoutAboutToBeChanged();
        Q_EMIT modello->layoutChanged();
    } else {
        Q_EMIT modello->dataChanged(modello->index(posizione, 0),
                                    modello->index(posizione, NUMERO_COLONNE - 1));
    }
    dopo_aggiornamento_riga(chiave, visibile);
}

void TabelloneSurebet::dopo_aggiornamento_riga(const std::string& chiave, bool visibile) {
    if (lotto_ != nullptr) {
        // Within a batch it is only noted that the selected row was touched; the count and the
        // detail follow once, when the batch closes.
        lotto_->selezionata_toccata = lotto_->selezionata_toccata || chiave_selezionata_ == chiave;
        return;
    }
    _aggiorna_conteggio_lista();
    if (chiave_selezionata_ == chiave) {
        if (visibile) {
            Q_EMIT dettaglio_da_aggiornare(QString::fromStdString(chiave));
        } else {
            // `chiave` may refer to the selected key itself, as when manual odds are set, so it
            // must not be read after this reset.
            chiave_selezionata_.reset();
            albero_->clearSelection();
            Q_EMIT dettaglio_da_svuotare();
        }
    }
}

// Hides a row at the user's request without drawing it again. The key stays in the set, which
// every later draw receives, until the hidden rows are shown again or the row is removed.
void TabelloneSurebet::nascondi_a_mano(const std::string& chiave) {
    RecordRiga* r = record(chiave);
    if (r == nullptr) {
        return;
    }
    nascoste_manualmente_.insert(chiave);
    r->visibile = false;
    r->item->setHidden(true);
    if (chiave_selezionata_ == chiave) {
        chiave_selezionata_.reset();
        albero_->clearSelection();
        Q_EMIT dettaglio_da_svuotare();
    }
    _aggiorna_conteggio_lista();
}

void TabelloneSurebet::_mostra_nascoste() {
    nascoste_manualmente_.clear();
    // Forgetting the keys is not enough: each row must be drawn again to learn whether the filters
    // let it show.
    _ricalcola_e_rifiltra_tutto();
}

// Clears what each row remembers of its odds changes. No row is drawn here, so the effect shows
// only when the rows are drawn again.
void TabelloneSurebet::dimentica_variazioni() {
    for (auto& [chiave, r] : righe_) {
        r.variazioni_quota.clear();
    }
    disegnatore_.invalida();
}

// Only stores the key, without checking that the row exists and without any signal. The other
// methods cope with a key that has no row: the detail comes out empty and `verifica_selezione`
// clears it.
void TabelloneSurebet::imposta_chiave_selezionata(std::optional<std::string> chiave) {
    chiave_selezionata_ = std::move(chiave);
}

bool TabelloneSurebet::riga_visibile(const std::string& chiave) const {
    const auto it = righe_.find(chiave);
    return it != righe_.end() && it->second.visibile;
}

void TabelloneSurebet::verifica_selezione() {
    if (chiave_selezionata_ && !riga_visibile(*chiave_selezionata_)) {
        chiave_selezionata_.reset();
        albero_->clearSelection();
        Q_EMIT dettaglio_da_svuotare();
    }
}

// Sets the user's odds for a leg of the selected row, or removes them when no value is given. They
// are kept beside the stored surebet, so a new message that replaces it does not overwrite them.
void TabelloneSurebet::imposta_quota_manuale(int indice, std::optional<double> valore) {
    if (!chiave_selezionata_) {
        return;
    }
    RecordRiga* r = record(*chiave_selezionata_);
    if (r == nullptr) {
        return;
    }
    if (valore) {
        applica_quota_manuale(r->quote_manuali, indice, *valore, quota_stream(r->surebet, indice));
    } else {
        r->quote_manuali.erase(indice);
    }
    _aggiorna_riga(*chiave_selezionata_);
}

void TabelloneSurebet::ripristina_quote_manuali() {
    if (!chiave_selezionata_) {
        return;
    }
    RecordRiga* r = record(*chiave_selezionata_);
    // Without manual odds there is nothing to undo, and the row is not drawn again.
    if (r == nullptr || r->quote_manuali.empty()) {
        return;
    }
    r->quote_manuali.clear();
    _aggiorna_riga(*chiave_selezionata_);
}

} // namespace quillmere::board
