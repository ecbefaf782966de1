#include "board/ui/tabellone_surebet.h"

#include "board/ui/albero_tabellone.h"
#include "board/ui/celle_tabellone.h"
#include "board/ui/colonne.h"
#include "board/ui/dati_dettaglio_riga.h"
#include "board/ui/delegato_evidenza.h"
#include "board/ui/filtro_tabellone.h"
#include "board/ui/larghezze_colonne.h"
#include "board/ui/modello_tabellone.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTreeView>

namespace quillmere::board {

namespace {

void prepara_albero(QTreeView* albero) {
    albero->setAlternatingRowColors(true);
    albero->setUniformRowHeights(true);
    albero->setContextMenuPolicy(Qt::CustomContextMenu);
    albero->setSortingEnabled(false);
    albero->setSelectionMode(QAbstractItemView::SingleSelection);
    QHeaderView* h = albero->header();
    h->setStretchLastSection(false);
    h->setMinimumSectionSize(52);
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(false);
    albero->setColumnHidden(COL_CONSIGLIO_PUNTATA, true);
    albero->setColumnHidden(COL_RISCHIO, true);
}

} // namespace

// Marks a change the board makes itself, for as long as it lasts.
class TabelloneSurebet::Interno {
public:
    explicit Interno(TabelloneSurebet& t)
        : t_(t) {
        ++t_.interno_;
    }
    ~Interno() { --t_.interno_; }
    Interno(const Interno&) = delete;
    Interno& operator=(const Interno&) = delete;

private:
    TabelloneSurebet& t_;
};

TabelloneSurebet::TabelloneSurebet(Dipendenze dipendenze, QWidget* genitore_albero, QObject* parent)
    : QObject(parent)
    , dip_(std::move(dipendenze))
    , stato_(std::make_unique<StatoTabellone>([this] {
        StatoTabellone::Dipendenze d{dip_.config, dip_.saldi, dip_.notificatore, dip_.adesso};
        d.massimi = dip_.massimi;
        d.chiusi = dip_.chiusi;
        d.limitati = dip_.limitati;
        return d;
    }()))
    , albero_(new AlberoTabellone(genitore_albero)) {
    // The board hears of a removal before its model: the tree must not move the selection to
    // a neighbour the user never chose.
    collega_stato();
    modello_ = std::make_unique<ModelloTabellone>(
        *stato_, dip_.icone != nullptr ? *dip_.icone : icone_programma());
    filtro_ = std::make_unique<FiltroTabellone>(*modello_, *stato_);
    // Without a parent widget the tree is the board's own.
    albero_proprio_ = genitore_albero == nullptr;
    albero_->setModel(filtro_.get());
    prepara_albero(albero_);
    new LarghezzeColonne(albero_);
    albero_->setItemDelegate(new DelegatoEvidenza(albero_));
    connect(filtro_.get(), &QAbstractItemModel::rowsInserted, this, &TabelloneSurebet::espandi);
    albero_->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(albero_->header(), &QWidget::customContextMenuRequested, this, [this](QPoint p) {
        QMenu menu;
        menu.addAction(QStringLiteral("Ordina per rendimento annualizzato"), this,
                       &TabelloneSurebet::ordina_per_rendimento_annuo);
        menu.exec(albero_->header()->mapToGlobal(p));
    });
    connect(albero_, &QTreeView::collapsed, this,
            [this](const QModelIndex& i) { collassate_.emplace_back(i); });
    connect(albero_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TabelloneSurebet::selezione_cambiata);
    connect(albero_, &AlberoTabellone::puntatore_sopra, this, &TabelloneSurebet::puntatore_sopra);
    connect(modello_.get(), &ModelloTabellone::righe_in_attesa_cambiate, this,
            &TabelloneSurebet::mostra_in_attesa);
    connect(modello_.get(), &ModelloTabellone::da_ridisegnare, albero_,
            &AlberoTabellone::ridisegna_tutto);
    nuove_ = new QLabel(albero_->viewport());
    nuove_->setObjectName(QStringLiteral("labNuoveInAttesa"));
    nuove_->hide();
    attesa_.setSingleShot(true);
    attesa_.setInterval(ATTESA_MASSIMA_MS);
    // Waited long enough: the rows go in, and the next ones wait again.
    connect(&attesa_, &QTimer::timeout, this, &TabelloneSurebet::fai_entrare_in_attesa);
    timer_evidenze_.setInterval(INTERVALLO_EVIDENZE_MS);
    connect(&timer_evidenze_, &QTimer::timeout, this, &TabelloneSurebet::_aggiorna_evidenze);
    timer_eta_.setInterval(INTERVALLO_ETA_MS);
    connect(&timer_eta_, &QTimer::timeout, this, &TabelloneSurebet::_scorri_eta);
    timer_eta_.start();
}

TabelloneSurebet::~TabelloneSurebet() {
    // With a parent widget, Qt's parent-child ownership deletes the tree.
    if (albero_proprio_) {
        delete albero_;
    }
}

QTreeView* TabelloneSurebet::albero() const {
    return albero_;
}

void TabelloneSurebet::imposta_attesa_massima_ms(int ms) {
    attesa_.setInterval(ms);
}

void TabelloneSurebet::fai_entrare_in_attesa() {
    const Interno interno(*this);
    ricorda_posizione();
    modello_->trattieni(false);
    modello_->trattieni(puntatore_sopra_);
    rimetti_selezione();
}

void TabelloneSurebet::puntatore_sopra(bool sopra) {
    puntatore_sopra_ = sopra;
    const Interno interno(*this);
    ricorda_posizione();
    modello_->trattieni(sopra);
    rimetti_selezione();
}

void TabelloneSurebet::mostra_in_attesa(int quante) {
    if (quante <= 0) {
        attesa_.stop();
        nuove_->hide();
        return;
    }
    if (!attesa_.isActive()) {
        attesa_.start();
    }
    nuove_->setText(QStringLiteral(" %1 nuove ").arg(quante));
    nuove_->adjustSize();
    nuove_->move(albero_->viewport()->width() - nuove_->width() - 6, 4);
    nuove_->show();
    nuove_->raise();
}

void TabelloneSurebet::selezione_cambiata() {
    if (interno_ > 0) {
        return;
    }
    const QModelIndexList scelti = albero_->selectionModel()->selectedIndexes();
    linea_selezionata_ = scelti.isEmpty() ? std::nullopt : identita_di(scelti.first());
    Q_EMIT selezione_utente();
}

void TabelloneSurebet::ricorda_posizione() {
    y_selezionata_.reset();
    if (!chiave_selezionata_) {
        return;
    }
    // The surebet row is what keeps its place; the selected line may move within it.
    const QModelIndex i = indice_vista(*chiave_selezionata_);
    if (i.isValid()) {
        const QRect r = albero_->visualRect(i);
        if (r.isValid() && r.bottom() >= 0 && r.top() < albero_->viewport()->height()) {
            y_selezionata_ = r.top();
        }
    }
}

void TabelloneSurebet::rimetti_selezione() {
    if (!chiave_selezionata_ || !riga_visibile(*chiave_selezionata_)) {
        return;
    }
    QModelIndex voluto = linea_selezionata_ && linea_selezionata_->chiave == *chiave_selezionata_
                             ? indice_vista(*linea_selezionata_)
                             : QModelIndex();
    if (!voluto.isValid()) {
        voluto = indice_vista(*chiave_selezionata_);
    }
    QItemSelectionModel* scelta = albero_->selectionModel();
    if (!voluto.isValid()) {
        return;
    }
    if (scelta->currentIndex().siblingAtColumn(0) != voluto || !scelta->isSelected(voluto)) {
        scelta->setCurrentIndex(voluto,
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    if (y_selezionata_) {
        // Rows came or went above it: the view scrolls by as much, so it stays under the eye.
        albero_->disponi_ora();
        const QModelIndex riga = indice_vista(*chiave_selezionata_);
        const int spostamento = albero_->visualRect(riga).top() - *y_selezionata_;
        QScrollBar* barra = albero_->verticalScrollBar();
        if (spostamento != 0) {
            const bool per_pixel =
                albero_->verticalScrollMode() == QAbstractItemView::ScrollPerPixel;
            const int passo = per_pixel ? 1 : std::max(1, albero_->visualRect(riga).height());
            barra->setValue(barra->value() + spostamento / passo);
        }
        y_selezionata_.reset();
    }
}

void TabelloneSurebet::stacca_vista() {
    albero_->setModel(nullptr);
}

void TabelloneSurebet::collega_stato() {
    StatoTabellone* s = stato_.get();
    connect(s, &StatoTabellone::riga_in_rimozione, this, &TabelloneSurebet::prima_della_rimozione);
    connect(s, &StatoTabellone::lotto_chiuso, this, &TabelloneSurebet::dopo_il_lotto);
    connect(s, &StatoTabellone::lotto_aperto, this, [this] {
        // The batch's changes are the board's own until it ends.
        ++interno_;
        in_lotto_ = true;
        ricorda_posizione();
    });
    connect(s, &StatoTabellone::righe_inserite, this, &TabelloneSurebet::righe_nuove);
    connect(s, &StatoTabellone::conteggio_cambiato, this, &TabelloneSurebet::conteggio_cambiato);
    connect(s, &StatoTabellone::voce_gestita, this, &TabelloneSurebet::voce_gestita);
    connect(s, &StatoTabellone::valori_osservati, this, &TabelloneSurebet::valori_osservati);
}

QModelIndex TabelloneSurebet::indice_vista(const std::string& chiave, int colonna) const {
    return filtro_->mapFromSource(modello_->indice_riga(chiave, colonna));
}

std::string TabelloneSurebet::chiave_di(const QModelIndex& indice_vista) const {
    const RigaTabellone* r = modello_->riga_di(filtro_->mapToSource(indice_vista));
    return r != nullptr ? r->chiave : std::string();
}

std::optional<IdentitaSottoriga> TabelloneSurebet::identita_di(const QModelIndex& vista) const {
    const QModelIndex sorgente = filtro_->mapToSource(vista);
    const RigaTabellone* r = modello_->riga_di(sorgente);
    const PosizioneRiga p = ModelloTabellone::posizione(sorgente);
    if (r == nullptr || p.livello == PosizioneRiga::Livello::surebet) {
        return std::nullopt;
    }
    PosizioneSottoriga s{p.gamba, std::nullopt};
    if (p.livello == PosizioneRiga::Livello::alternativa) {
        s.alternativa = p.alternativa;
    }
    return identita_sottoriga(*r, s);
}

QModelIndex TabelloneSurebet::indice_vista(const IdentitaSottoriga& identita, int colonna) const {
    const RigaTabellone* r = stato_->riga_senza_ricerca(identita.chiave);
    const auto p = r != nullptr ? trova_sottoriga(*r, identita) : std::nullopt;
    const QModelIndex cima = modello_->indice_riga(identita.chiave);
    if (!p || !cima.isValid()) {
        return {};
    }
    QModelIndex i = modello_->index(static_cast<int>(p->gamba), 0, cima);
    if (p->alternativa) {
        i = modello_->index(static_cast<int>(*p->alternativa), 0, i);
    }
    return filtro_->mapFromSource(i.siblingAtColumn(colonna));
}

std::optional<IdentitaSottoriga> TabelloneSurebet::gamba_selezionata(int indice) const {
    const RigaTabellone* r =
        chiave_selezionata_ ? stato_->riga_senza_ricerca(*chiave_selezionata_) : nullptr;
    if (r == nullptr || indice < 0 || static_cast<std::size_t>(indice) >= r->gambe.size()) {
        return std::nullopt;
    }
    return identita_sottoriga(*r, {static_cast<std::size_t>(indice), std::nullopt});
}

void TabelloneSurebet::_on_nuova_surebet(const json& surebet, const QString& id_entry,
                                         bool catch_up) {
    stato_->_on_nuova_surebet(surebet, id_entry, catch_up);
}

void TabelloneSurebet::accoda_messaggio(const json& surebet, const QString& id_entry,
                                        bool catch_up) {
    stato_->accoda_messaggio(surebet, id_entry, catch_up);
}

void TabelloneSurebet::_on_surebet_ripristinate(const json& lista) {
    stato_->_on_surebet_ripristinate(lista);
}

void TabelloneSurebet::_imposta_rischio_rimozione(const std::string& chiave, bool a_rischio,
                                                  const json& gambe_tolte,
                                                  const json& quote_attuali,
                                                  const json& stato_linee) {
    const Interno interno(*this);
    stato_->_imposta_rischio_rimozione(chiave, a_rischio, gambe_tolte, quote_attuali, stato_linee);
    dopo_il_lotto({chiave});
}

void TabelloneSurebet::_rimuovi_riga(const std::string& chiave) {
    const Interno interno(*this);
    stato_->_rimuovi_riga(chiave);
    verifica_selezione();
}

void TabelloneSurebet::prima_della_rimozione(const std::string& chiave) {
    evidenziate_.erase(chiave);
    const QModelIndex riga = indice_vista(chiave);
    QItemSelectionModel* scelta = albero_->selectionModel();
    const auto della_riga = [&riga](QModelIndex x) {
        while (x.isValid() && x.parent().isValid()) {
            x = x.parent();
        }
        return riga.isValid() && x.isValid() && x.row() == riga.row();
    };
    const QModelIndexList scelti = scelta->selectedIndexes();
    if (della_riga(scelta->currentIndex()) ||
        std::any_of(scelti.begin(), scelti.end(), della_riga)) {
        scelta->clearSelection();
        scelta->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    if (chiave_selezionata_ == chiave) {
        chiave_selezionata_.reset();
        Q_EMIT dettaglio_da_svuotare();
    }
}

void TabelloneSurebet::righe_nuove(const std::vector<std::string>& chiavi) {
    for (const std::string& chiave : chiavi) {
        const RigaTabellone* r = stato_->riga_senza_ricerca(chiave);
        if (r != nullptr && r->apparsa_dal_vivo > 0.0) {
            evidenziate_.insert(chiave);
        }
    }
    if (!evidenziate_.empty() && !timer_evidenze_.isActive()) {
        timer_evidenze_.start();
    }
}

void TabelloneSurebet::riespandi() {
    const std::vector<QPersistentModelIndex> collassate = std::move(collassate_);
    collassate_.clear();
    for (const QPersistentModelIndex& i : collassate) {
        if (i.isValid()) {
            albero_->expand(i);
        }
    }
}

void TabelloneSurebet::dopo_il_lotto(const std::vector<std::string>& toccate) {
    {
        const Interno interno(*this);
        riespandi();
        rimetti_selezione();
        if (chiave_selezionata_ && riga_visibile(*chiave_selezionata_)) {
            if (std::find(toccate.begin(), toccate.end(), *chiave_selezionata_) != toccate.end()) {
                Q_EMIT dettaglio_da_aggiornare(QString::fromStdString(*chiave_selezionata_));
            }
        } else {
            verifica_selezione();
        }
    }
    // A batch opened with `lotto_aperto`; a single refresh outside a batch did not.
    if (in_lotto_) {
        in_lotto_ = false;
        --interno_;
    }
}

void TabelloneSurebet::espandi(const QModelIndex& genitore, int primo, int ultimo) {
    if (genitore.isValid()) {
        if (!genitore.parent().isValid()) {
            espandi_riga(genitore);
        }
        return;
    }
    for (int r = primo; r <= ultimo; ++r) {
        espandi_riga(filtro_->index(r, 0));
    }
}

void TabelloneSurebet::espandi_riga(const QModelIndex& riga) {
    albero_->expand(riga);
    for (int g = 0, n = filtro_->rowCount(riga); g < n; ++g) {
        const QModelIndex gamba = filtro_->index(g, 0, riga);
        if (filtro_->hasChildren(gamba)) {
            albero_->expand(gamba);
        }
    }
}

void TabelloneSurebet::_ricalcola_e_rifiltra_tutto() {
    const Interno interno(*this);
    if (!evidenziate_.empty()) {
        _aggiorna_evidenze();
    }
    stato_->_ricalcola_e_rifiltra_tutto();
    riespandi();
    if (chiave_selezionata_ && riga_visibile(*chiave_selezionata_)) {
        Q_EMIT dettaglio_da_aggiornare(QString::fromStdString(*chiave_selezionata_));
    } else {
        verifica_selezione();
    }
}

void TabelloneSurebet::imposta_ricerca(const QString& testo) {
    const Interno interno(*this);
    stato_->imposta_ricerca(testo);
    verifica_selezione();
    rimetti_selezione();
    if (chiave_selezionata_) {
        albero_->scrollTo(indice_vista(*chiave_selezionata_));
    }
}

void TabelloneSurebet::_ordina_per_colonna(int colonna) {
    const Interno interno(*this);
    Qt::SortOrder ordine = Qt::AscendingOrder;
    if (filtro_->colonna() == colonna) {
        ordine = filtro_->ordine() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    QHeaderView* h = albero_->header();
    h->setSortIndicatorShown(true);
    h->setSortIndicator(colonna, ordine);
    modello_->imposta_colonna_ordinamento(colonna);
    filtro_->ordina(colonna, ordine);
}

void TabelloneSurebet::ordina_per_rendimento_annuo() {
    const Interno interno(*this);
    // No column shows it: the header shows no arrow.
    albero_->header()->setSortIndicatorShown(false);
    filtro_->ordina(ORDINE_RENDIMENTO_ANNUO, Qt::DescendingOrder);
    rimetti_selezione();
}

void TabelloneSurebet::_riordina_se_attivo() {
    // The filter keeps the rows in order as they change; the header only shows it.
    if (const auto colonna = filtro_->colonna(); colonna && *colonna < COL_RISCHIO) {
        albero_->header()->setSortIndicator(*colonna, filtro_->ordine());
    }
}

std::optional<int> TabelloneSurebet::colonna_ordinamento() const {
    return filtro_->colonna();
}

Qt::SortOrder TabelloneSurebet::ordine_ordinamento() const {
    return filtro_->ordine();
}

void TabelloneSurebet::_aggiorna_colonna_tempo() {
    const Interno interno(*this);
    // Ages are worked out when painted: the view is told that the column changed.
    modello_->colonna_cambiata(COL_TROVATA);
    if (chiave_selezionata_ && stato_->riga_senza_ricerca(*chiave_selezionata_) != nullptr) {
        Q_EMIT dettaglio_da_aggiornare(QString::fromStdString(*chiave_selezionata_));
    }
    stato_->aggiorna_inizi_vicini();
}

void TabelloneSurebet::_scorri_eta() {
    albero_->ridisegna_colonna(COL_TROVATA);
    if (chiave_selezionata_ && stato_->riga_senza_ricerca(*chiave_selezionata_) != nullptr) {
        Q_EMIT eta_dettaglio_da_aggiornare();
    }
}

void TabelloneSurebet::_aggiorna_evidenze() {
    const Interno interno(*this);
    const ContestoCelle x{
        modello_->colori(), stato_->saldi(), icone_programma(), stato_->config(), 0,
        stato_->adesso()};
    std::vector<std::string> da_ridisegnare(evidenziate_.begin(), evidenziate_.end());
    for (auto it = evidenziate_.begin(); it != evidenziate_.end();) {
        const RigaTabellone* r = stato_->riga_senza_ricerca(*it);
        if (r == nullptr || !evidenza_riga(*r, x).isValid()) {
            it = evidenziate_.erase(it);
        } else {
            ++it;
        }
    }
    if (evidenziate_.empty()) {
        timer_evidenze_.stop();
    }
    modello_->righe_da_ridisegnare(da_ridisegnare);
}

void TabelloneSurebet::_aggiorna_conteggio_lista() {
    stato_->_aggiorna_conteggio();
}

void TabelloneSurebet::_aggiorna_riga(const std::string& chiave) {
    const Interno interno(*this);
    stato_->_aggiorna_riga(chiave);
}

void TabelloneSurebet::nascondi_a_mano(const std::string& chiave) {
    const Interno interno(*this);
    stato_->nascondi_a_mano(chiave);
    if (chiave_selezionata_ == chiave) {
        svuota_selezione();
    }
}

void TabelloneSurebet::_mostra_nascoste() {
    const Interno interno(*this);
    stato_->_mostra_nascoste();
    if (chiave_selezionata_ && riga_visibile(*chiave_selezionata_)) {
        Q_EMIT dettaglio_da_aggiornare(QString::fromStdString(*chiave_selezionata_));
    }
}

void TabelloneSurebet::dimentica_variazioni() {
    stato_->dimentica_variazioni();
}

void TabelloneSurebet::imposta_colori(const ColoriRighe& colori) {
    const Interno interno(*this);
    modello_->imposta_colori(colori);
}

// Only stores the key, without checking that the row exists and without any signal. The other
// methods cope with a key that has no row: the detail comes out empty and `verifica_selezione`
// clears it.
void TabelloneSurebet::imposta_chiave_selezionata(std::optional<std::string> chiave) {
    chiave_selezionata_ = std::move(chiave);
}

bool TabelloneSurebet::riga_visibile(const std::string& chiave) const {
    return stato_->riga_visibile(chiave);
}

void TabelloneSurebet::svuota_selezione() {
    chiave_selezionata_.reset();
    albero_->clearSelection();
    Q_EMIT dettaglio_da_svuotare();
}

void TabelloneSurebet::verifica_selezione() {
    if (chiave_selezionata_ && !riga_visibile(*chiave_selezionata_)) {
        svuota_selezione();
    }
}

std::optional<DatiDettaglio> TabelloneSurebet::dati_dettaglio_selezionata() const {
    if (!chiave_selezionata_) {
        return std::nullopt;
    }
    const RigaTabellone* r = stato_->riga(*chiave_selezionata_);
    if (r == nullptr || !r->risultato) {
        return std::nullopt;
    }
    return dati_dettaglio_riga(*r, *dip_.config, stato_->adesso());
}

void TabelloneSurebet::imposta_quota_manuale(int indice, std::optional<double> valore) {
    const Interno interno(*this);
    if (chiave_selezionata_) {
        stato_->imposta_quota_manuale(*chiave_selezionata_, indice, valore);
    }
}

void TabelloneSurebet::ripristina_quote_manuali() {
    const Interno interno(*this);
    if (chiave_selezionata_) {
        stato_->ripristina_quote_manuali(*chiave_selezionata_);
    }
}

void TabelloneSurebet::imposta_stake_fisso(int indice, std::optional<double> stake) {
    const Interno interno(*this);
    if (!chiave_selezionata_ || indice < 0) {
        return;
    }
    std::optional<StakeFissoRiga> fisso;
    if (stake && *stake > 0.0) {
        fisso = StakeFissoRiga{static_cast<std::size_t>(indice), *stake};
    }
    stato_->imposta_stake_fisso(*chiave_selezionata_, fisso);
}

std::set<std::string> TabelloneSurebet::a_rischio() const {
    std::set<std::string> out;
    for (const auto& [chiave, r] : stato_->righe()) {
        if (r.a_rischio) {
            out.insert(chiave);
        }
    }
    return out;
}

std::set<std::string> TabelloneSurebet::nascoste_manualmente() const {
    std::set<std::string> out;
    for (const auto& [chiave, r] : stato_->righe()) {
        if (r.nascosta_a_mano) {
            out.insert(chiave);
        }
    }
    return out;
}

} // namespace quillmere::board
