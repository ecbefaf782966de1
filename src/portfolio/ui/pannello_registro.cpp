#include "portfolio/ui/pannello_registro.h"

#include "base/campi_json.h"
#include "base/numeri.h"
#include "base/tempo_iso.h"
#include "portfolio/archivio.h"
#include "portfolio/liquidazione.h"
#include "portfolio/registro/serie_pnl.h"
#include "portfolio/registro/testi_registro.h"
#include "portfolio/ui/colonne_ferme.h"
#include "portfolio/ui/delegati_registro.h"
#include "portfolio/ui/grafico_pnl.h"
#include "portfolio/ui/modello_registro.h"
#include "portfolio/ui/riga_azioni.h"
#include "settlement/registro_fonti.h"

#include <algorithm>
#include <utility>

#include <QButtonGroup>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quillmere::portfolio {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QFont font_punti(QFont font, int punti, bool grassetto) {
    font.setPointSize(punti);
    font.setBold(grassetto);
    return font;
}

} // namespace

PannelloRegistro::PannelloRegistro(Archivio& archivio, nlohmann::ordered_json& config,
                                   FabbricaFonti fonti, QWidget* parent,
                                   InterazioniRegistro interazioni)
    : QWidget(parent)
    , archivio_(archivio)
    , config_(&config)
    , fonti_(std::move(fonti))
    , interazioni_(std::move(interazioni))
    , segui_tema_(
          *this,
          [this] { return documento_ && testo_campo(*config_, "tema_ui", "notte") != tema_; },
          [this] { riempi(); }) {
    costruisci();
    _ricarica();
}

PannelloRegistro::~PannelloRegistro() = default;

void PannelloRegistro::costruisci() {
    setObjectName(QStringLiteral("labConfigPanel"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(this);

    auto* testa = new QHBoxLayout;
    auto* titolo = new QLabel(QStringLiteral("Registro"));
    titolo->setObjectName(QStringLiteral("labConfigTitolo"));
    titolo->setFont(font_punti(titolo->font(), 14, true));
    testa->addWidget(titolo);
    testa->addSpacing(12);
    const std::tuple<const char*, const char*, void (PannelloRegistro::*)()> pagine[] = {
        {"Statistiche", "Volume, P&L, yield, CLV per bookmaker, sport, mercato e mese",
         &PannelloRegistro::apri_statistiche},
        {"Movimenti", "Ogni movimento di cassa con il saldo dei conti",
         &PannelloRegistro::apri_movimenti},
    };
    for (const auto& [testo, tooltip, segnale] : pagine) {
        auto* b = new QPushButton(QString::fromUtf8(testo));
        b->setObjectName(QStringLiteral("labConfigBtn"));
        b->setToolTip(QString::fromUtf8(tooltip));
        connect(b, &QPushButton::clicked, this, [this, s = segnale] { Q_EMIT(this->*s)(); });
        testa->addWidget(b);
    }
    testa->addStretch(1);
    auto* colonna_badge = new QVBoxLayout;
    lbl_badge_ = new QLabel;
    lbl_badge_->setObjectName(QStringLiteral("labBadgeRealizzato"));
    lbl_badge_->setFont(font_punti(lbl_badge_->font(), 13, true));
    lbl_badge_->setAlignment(Qt::AlignCenter);
    lbl_dettaglio_ = new QLabel;
    lbl_dettaglio_->setObjectName(QStringLiteral("labBadgeRealizzatoDettaglio"));
    lbl_dettaglio_->setFont(font_punti(lbl_dettaglio_->font(), 9, false));
    lbl_dettaglio_->setAlignment(Qt::AlignCenter);
    colonna_badge->addWidget(lbl_badge_);
    colonna_badge->addWidget(lbl_dettaglio_);
    testa->addLayout(colonna_badge);
    layout->addLayout(testa);

    auto* date = new QHBoxLayout;
    const QDate oggi = QDate::currentDate();
    for (auto [etichetta, campo, giorno] :
         {std::tuple{"Da:", &data_da_, oggi.addDays(-30)}, std::tuple{"A:", &data_a_, oggi}}) {
        date->addWidget(new QLabel(QString::fromUtf8(etichetta)));
        auto* d = new QDateEdit(giorno);
        d->setObjectName(QStringLiteral("labConfigDate"));
        d->setCalendarPopup(true);
        d->setButtonSymbols(QAbstractSpinBox::NoButtons);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setMinimumWidth(120);
        connect(d, &QDateEdit::dateChanged, this, [this] { _ricarica(); });
        *campo = d;
        date->addWidget(d);
    }
    date->addStretch(1);
    layout->addLayout(date);

    auto* righe_filtro = new QHBoxLayout;
    auto* gruppo = new QButtonGroup(this);
    gruppo->setExclusive(true);
    const std::tuple<const char*, const char*, const char*> filtri[] = {
        {"tutte", "Tutte", "Mostra tutte le giocate del periodo."},
        {"refertate", "Refertate", "Solo giocate già liquidate (con risultato)."},
        {"aperte", "Aperte", "Solo giocate ancora in corso (non liquidate)."},
    };
    for (const auto& [chiave, testo, tooltip] : filtri) {
        auto* b = new QPushButton(QString::fromUtf8(testo));
        b->setObjectName(QStringLiteral("labConfigBtn"));
        b->setCheckable(true);
        b->setChecked(filtro_ == chiave);
        b->setToolTip(QString::fromUtf8(tooltip));
        b->setProperty("chiave_filtro", QString::fromUtf8(chiave));
        gruppo->addButton(b);
        connect(b, &QPushButton::clicked, this,
                [this, k = QString::fromUtf8(chiave)] { imposta_filtro(k); });
        filtri_.push_back(b);
        righe_filtro->addWidget(b);
    }
    righe_filtro->addStretch(1);
    layout->addLayout(righe_filtro);

    layout->addWidget(costruisci_azioni());
    lbl_sync_ = new QLabel;
    lbl_sync_->setObjectName(QStringLiteral("labConfigStatoSync"));
    // It may name a session from another device: shown as written.
    lbl_sync_->setTextFormat(Qt::PlainText);
    lbl_sync_->setFont(font_punti(lbl_sync_->font(), 9, false));
    grafico_ = new GraficoPnl;
    btn_grafico_ = new QPushButton(QStringLiteral("Nascondi grafico"));
    btn_grafico_->setObjectName(QStringLiteral("labConfigBtnSecondary"));
    btn_grafico_->setCheckable(true);
    btn_grafico_->setToolTip(
        QStringLiteral("Piega il grafico del guadagno/perdita: più righe per il registro."));
    connect(btn_grafico_, &QPushButton::toggled, this, [this](bool piegato) {
        grafico_->piega(piegato);
        btn_grafico_->setText(piegato ? QStringLiteral("Mostra grafico")
                                      : QStringLiteral("Nascondi grafico"));
    });
    auto* riga_sync = new QHBoxLayout;
    riga_sync->addWidget(lbl_sync_, 1);
    riga_sync->addWidget(btn_grafico_);
    layout->addLayout(riga_sync);
    layout->addWidget(grafico_);
    costruisci_tabella();
    layout->addWidget(tabella_, 1);
}

QWidget* PannelloRegistro::costruisci_azioni() {
    auto* riga = new RigaAzioni;
    struct Azione {
        QPushButton** campo;
        const char* testo;
        const char* stile;
        const char* tooltip;
        void (PannelloRegistro::*azione)();
    };
    const Azione azioni[] = {
        {&btn_chiudi_, "Chiudi online", "labConfigBtnPrimary",
         "Cerca il risultato online e chiude le giocate ancora aperte",
         &PannelloRegistro::_auto_liquida},
        {&btn_ritenta_, "Ritenta online", "labConfigBtnPrimary",
         "Su una giocata gia' liquidata: annulla il referto precedente (storno vincite/rimborsi) "
         "e ritenta la chiusura online. Utile se era stata refertata male.",
         &PannelloRegistro::_ritenta_auto},
        {&btn_mano_, "A mano", "labConfigBtn",
         "Inserisci tu il risultato, se la ricerca online non trova la partita. Su una giocata "
         "gia' liquidata: prima la riapre, poi chiede il risultato.",
         &PannelloRegistro::_manuale},
        {&btn_modifica_, "Modifica gamba", "labConfigBtnPrimary",
         "Corregge bookmaker/quota/stake di una gamba gia' segnata, oppure la rimuove (es. dopo "
         "un doppio \"Segna\" per errore)",
         &PannelloRegistro::_modifica_gamba},
        {&btn_elimina_, "Elimina", "labConfigBtnDanger",
         "Elimina la riga di registro selezionata e ripristina i saldi",
         &PannelloRegistro::_elimina},
        {&btn_csv_, "Esporta CSV", "labConfigBtn",
         "Salva in un file CSV le giocate mostrate nella tabella (e le gambe in un file a parte)",
         &PannelloRegistro::esporta_csv},
        {&btn_excel_, "Esporta Excel", "labConfigBtn",
         "Salva in una cartella Excel le giocate mostrate, le gambe, i movimenti e il riepilogo "
         "del periodo",
         &PannelloRegistro::esporta_excel},
    };
    for (const Azione& a : azioni) {
        auto* b = new QPushButton(QString::fromUtf8(a.testo));
        b->setObjectName(QString::fromUtf8(a.stile));
        b->setToolTip(QString::fromUtf8(a.tooltip));
        b->setMinimumWidth(std::max(96, b->sizeHint().width()));
        riga->aggiungi(b);
        connect(b, &QPushButton::clicked, this, [this, f = a.azione] { (this->*f)(); });
        *a.campo = b;
    }
    btn_ritenta_->setEnabled(false);
    btn_modifica_->setEnabled(false);
    btn_elimina_->setEnabled(false);
    return riga;
}

void PannelloRegistro::costruisci_tabella() {
    modello_ = new ModelloRegistro(this);
    tabella_ = new QTableView;
    // The model goes in first: the resize modes below need its columns to exist, and setModel
    // creates the selection model connected at the end. Setting another model later would leave
    // that connection on the old selection model.
    tabella_->setModel(modello_);
    tabella_->setObjectName(QStringLiteral("labRegistroTabella"));
    tabella_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabella_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabella_->setAlternatingRowColors(true);
    tabella_->setWordWrap(true);
    // Drawn by delegates: no widget per row in a large register.
    tabella_->setItemDelegateForColumn(COL_RISULTATO, new DelegatoBadge(tabella_));
    tabella_->setItemDelegateForColumn(COL_GAMBE, new DelegatoGambe(tabella_));
    QHeaderView* header = tabella_->horizontalHeader();
    header->setMinimumSectionSize(56);
    for (int c : {COL_DATA, COL_RISULTATO, COL_PNL, COL_EVENTO}) {
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
    header->setSectionResizeMode(COL_MATCH, QHeaderView::Stretch);
    header->setSectionResizeMode(COL_MERCATO, QHeaderView::Interactive);
    header->setSectionResizeMode(COL_GAMBE, QHeaderView::Interactive);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // The header only draws the arrow. The rows are ordered in riempi by colonna_ and
    // discendente_, so the arrow and those two members have to be kept in step.
    header->setSortIndicator(COL_DATA, Qt::DescendingOrder);
    connect(header, &QHeaderView::sectionClicked, this, [this](int c) { _on_header_clicked(c); });
    connect(tabella_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { _sync_btn_elimina(); });
}

void PannelloRegistro::ricarica(nlohmann::ordered_json& config) {
    config_ = &config;
    _ricarica();
}

void PannelloRegistro::aggiorna_stato_sync(const QString& testo) {
    lbl_sync_->setText(testo);
}

// Searches nested widgets too and returns the first button with exactly this text, or null if
// there is none.
QPushButton* PannelloRegistro::bottone(const QString& testo) const {
    for (QPushButton* b : findChildren<QPushButton*>()) {
        if (b->text() == testo) {
            return b;
        }
    }
    return nullptr;
}

// Collects everything that decides which rows are shown and in what order, read afresh from the
// date fields and the members at each call.
CriteriRegistro PannelloRegistro::criteri() const {
    const QDate da = data_da_->date();
    const QDate a = data_a_->date();
    CriteriRegistro c =
        periodo_registro(da.year(), da.month(), da.day(), a.year(), a.month(), a.day());
    c.filtro = filtro_;
    c.colonna = colonna_;
    c.discendente = discendente_;
    return c;
}

void PannelloRegistro::imposta_filtro(const QString& chiave) {
    const std::string k = chiave.toStdString();
    if (k != FILTRO_TUTTE && k != FILTRO_REFERTATE && k != FILTRO_APERTE) {
        return;
    }
    filtro_ = k;
    for (QPushButton* b : filtri_) {
        b->setChecked(b->property("chiave_filtro").toString() == chiave);
    }
    riempi();
}

// A second click on the same column reverses the order; a different column starts in the direction
// discendente_per_colonna gives for it. The new order needs no reload.
void PannelloRegistro::_on_header_clicked(int colonna) {
    if (colonna == colonna_) {
        discendente_ = !discendente_;
    } else {
        colonna_ = colonna;
        discendente_ = discendente_per_colonna(colonna);
    }
    tabella_->horizontalHeader()->setSortIndicator(colonna_, discendente_ ? Qt::DescendingOrder
                                                                          : Qt::AscendingOrder);
    riempi();
}

QString PannelloRegistro::titolo() const {
    return QStringLiteral("Registro");
}

void PannelloRegistro::_ricarica() {
    auto letto = archivio_.carica_condivisa();
    // The store hands back the same document while the file keeps its bytes.
    if (letto == documento_) {
        riempi();
        return;
    }
    ++generazione_;
    std::shared_ptr<const Documento> prima = std::exchange(documento_, std::move(letto));
    riempi();
    rilascio_.rilascia(std::move(prima));
}

// Needs a loaded document. The work falls into three steps with different triggers: a new date
// redoes the figures and the filtering, a filter click only the filtering, a theme change only the
// figures, and a header click neither. Sorting and handing the rows to the model happen every
// time.
void PannelloRegistro::riempi() {
    const Documento& documento = *documento_;
    const CriteriRegistro c = criteri();
    const std::string tema = testo_campo(*config_, "tema_ui", "notte");
    // Sort and filter clicks leave the period's figures and its rows as they are.
    const auto testa = std::tuple{generazione_, c.inizio, c.fine, tema};
    if (testa != testa_fatta_) {
        mostra_realizzato(documento, c, tema);
        testa_fatta_ = testa;
    }
    // Sort column and direction are left out of this key on purpose, so a header click reuses the
    // rows already filtered.
    const auto filtro = std::tuple{generazione_, c.inizio, c.fine, c.filtro};
    if (filtro != filtro_fatto_) {
        filtrate_ = righe_filtrate(documento, c);
        filtro_fatto_ = filtro;
    }
    // A copy is sorted and later moved into the model, while filtrate_ stays available for the
    // next sort.
    std::vector<std::size_t> righe = filtrate_;
    const Documento& sessioni = documento.at("sessioni");
    _ordina_sessioni(righe, sessioni, c.colonna, c.discendente);
    // id_righe_ follows the order of the visible rows, so position r is the session in table row
    // r. Ids and heights are collected now because righe is moved away below.
    id_righe_.clear();
    id_righe_.reserve(righe.size());
    std::vector<int> altezze;
    altezze.reserve(righe.size());
    for (const std::size_t r : righe) {
        id_righe_.push_back(testo_campo(sessioni[r], "id", ""));
        altezze.push_back(altezza_riga_registro(gambe_visibili(sessioni[r])));
    }
    // Repainting is held back while rows and heights change, otherwise each resized row could
    // cause its own repaint.
    tabella_->setUpdatesEnabled(false);
    {
        const ColonneFerme ferme(tabella_->horizontalHeader());
        // A reload that finds the same bytes keeps the texts already made.
        if (modello_->documento() != documento_ || tema != tema_) {
            modello_->imposta(documento_, tema, std::move(righe));
            // tema_ records the theme the table was last drawn with; changeEvent compares against
            // it to decide whether a refill is due.
            tema_ = tema;
        } else {
            modello_->imposta_righe(std::move(righe));
        }
        QHeaderView* verticale = tabella_->verticalHeader();
        // The row sections exist only once the model has its rows, so the heights come last. The
        // loop counts altezze because righe has been moved from.
        for (int r = 0; r < static_cast<int>(altezze.size()); ++r) {
            verticale->resizeSection(r, altezze[static_cast<std::size_t>(r)]);
        }
    }
    tabella_->setUpdatesEnabled(true);
    // Done on the first fill only, so a width the user has dragged survives later reloads.
    if (!larghezza_gambe_fatta_) {
        tabella_->setColumnWidth(COL_GAMBE, 260);
        larghezza_gambe_fatta_ = true;
    }
    // Called directly because new rows can drop the selection without a selectionChanged signal,
    // as a model reset does; the buttons would then stay enabled with nothing selected.
    _sync_btn_elimina();
}

// Badge, counts and chart depend on the period and the theme, not on the filter: choosing "Aperte"
// narrows the table but leaves these figures alone.
void PannelloRegistro::mostra_realizzato(const Documento& documento, const CriteriRegistro& c,
                                         const std::string& tema) {
    const ColoriRegistro& colori = _colori_registro(tema);
    const Documento pnl = pnl_nel_periodo(documento, c.inizio, c.fine);
    const BadgeRisultato badge =
        portfolio::badge_realizzato(numero_o(pnl, "pnl", 0.0, Lettura::anche_testo), colori);
    lbl_badge_->setText(q(badge.testo));
    lbl_badge_->setStyleSheet(q("background:" + badge.sfondo + ";color:" + badge.colore +
                                ";border-radius:10px;padding:8px 16px;"));
    lbl_dettaglio_->setText(QStringLiteral("Liquidate: %1 · Aperte: %2")
                                .arg(numero_o(pnl, "sessioni_liquidate", 0, Lettura::anche_testo))
                                .arg(numero_o(pnl, "sessioni_aperte", 0, Lettura::anche_testo)));
    lbl_dettaglio_->setStyleSheet(q("color:" + colori.at("muted") + ";"));
    grafico_->mostra(serie_pnl_cumulato(documento, c.inizio, c.fine), tema);
}

void PannelloRegistro::changeEvent(QEvent* evento) {
    QWidget::changeEvent(evento);
    segui_tema_.evento(*evento);
}

// riga is a position in the table as currently sorted and filtered, not an index into the
// document.
void PannelloRegistro::seleziona_riga(int riga) {
    tabella_->selectRow(riga);
}

bool PannelloRegistro::mostra_sessione(const std::string& id) {
    const auto documento = archivio_.carica_condivisa();
    const Documento* s = _trova_sessione(*documento, id);
    if (s == nullptr) {
        return false;
    }
    // The table goes by creation day: the period widens to take the session in.
    const QDateTime creata =
        base::data_ora_da_iso(testo_campo(*s, "creata_il", ""), base::SenzaOffset::locale);
    if (creata.isValid()) {
        const QDate giorno = creata.toLocalTime().date();
        if (giorno < data_da_->date()) {
            data_da_->setDate(giorno);
        }
        if (giorno > data_a_->date()) {
            data_a_->setDate(giorno);
        }
    }
    if (filtro_ != FILTRO_TUTTE) {
        imposta_filtro(QStringLiteral("tutte"));
    } else {
        _ricarica();
    }
    const auto it = std::find(id_righe_.begin(), id_righe_.end(), id);
    if (it == id_righe_.end()) {
        return false;
    }
    const int riga = static_cast<int>(it - id_righe_.begin());
    seleziona_riga(riga);
    tabella_->scrollTo(modello_->index(riga, COL_DATA));
    return true;
}

// A fully selected row wins over single selected cells, and of several rows the first listed is
// taken. The id comes from the model; id_righe_ is used when the model gives none. With no
// selection or no matching row the result is empty.
std::optional<std::string> PannelloRegistro::_sessione_selezionata() {
    const QList<QModelIndex> righe = tabella_->selectionModel()->selectedRows();
    const QList<QModelIndex> celle = tabella_->selectionModel()->selectedIndexes();
    if (righe.isEmpty() && celle.isEmpty()) {
        return std::nullopt;
    }
    const int riga = righe.isEmpty() ? celle.first().row() : righe.first().row();
    const QString id = modello_->index(riga, COL_DATA).data(Qt::UserRole).toString();
    if (!id.isEmpty()) {
        return id.toStdString();
    }
    if (riga >= 0 && riga < static_cast<int>(id_righe_.size())) {
        return id_righe_[static_cast<std::size_t>(riga)];
    }
    return std::nullopt;
}

void PannelloRegistro::_sync_btn_elimina() {
    const bool scelta = !tabella_->selectionModel()->selectedRows().isEmpty();
    btn_elimina_->setEnabled(scelta);
    btn_modifica_->setEnabled(scelta);
    bool liquidata = false;
    if (scelta) {
        if (const auto id = _sessione_selezionata()) {
            const auto letto = archivio_.carica_condivisa();
            const Documento* s = _trova_sessione(*letto, *id);
            liquidata = s != nullptr && testo_campo(*s, "stato", "") == STATO_LIQUIDATA;
        }
    }
    btn_ritenta_->setEnabled(liquidata);
}

// Dialogs of the panel can be run through here; a supplied esegui_dialogo takes the place of the
// blocking exec and its answer is used as it is.
bool PannelloRegistro::esegui(QDialog& dialogo) {
    if (interazioni_.esegui_dialogo) {
        return interazioni_.esegui_dialogo(dialogo);
    }
    return dialogo.exec() == QDialog::Accepted;
}

// Never returns null: with no factory, or one that yields nothing, a default RegistroFonti is
// created. The factory gets the current configuration at each call, so changed settings count from
// the next use. The caller owns the result.
std::unique_ptr<settlement::FontiRisultati> PannelloRegistro::crea_fonti() const {
    std::unique_ptr<settlement::FontiRisultati> fonti;
    if (fonti_) {
        fonti = fonti_(*config_);
    }
    if (!fonti) {
        fonti = std::make_unique<settlement::RegistroFonti>();
    }
    return fonti;
}

// The panel reloads first, so listeners of dati_cambiati find it already showing the new data.
void PannelloRegistro::dopo_modifica() {
    _ricarica();
    Q_EMIT dati_cambiati();
}

} // namespace quillmere::portfolio
