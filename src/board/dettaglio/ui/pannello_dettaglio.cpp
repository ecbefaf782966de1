#include "board/dettaglio/ui/pannello_dettaglio.h"

#include "base/bookmaker/catalogo_bookmaker.h"
#include "base/campi_json.h"
#include "base/numeri.h"
#include "base/testi_importi.h"
#include "base/testo.h"
#include "base/ui/etichetta_troncata.h"
#include "board/dettaglio/ui/etichetta_esito.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quillmere::board {

namespace {

using Json = nlohmann::ordered_json;

// Two pairs of texts serve the same label. mostra_avviso_regolamento picks this one as soon as one
// leg lacks the retirement exclusion, and the milder info text when all legs have it.
const QString TESTO_RITIRO_AVVISO = QStringLiteral(
    "⚠ Rischio regolamento ritiro — verifica su entrambi i book come viene liquidato un eventuale "
    "ritiro prima di piazzare: le regole possono essere diverse anche sullo stesso mercato.");
const QString TOOLTIP_RITIRO_AVVISO = QStringLiteral(
    "Bookmaker diversi possono avere regole diverse su quando un ritiro viene rimborsato o "
    "liquidato in base al punteggio (es. dopo il 1° punto, il 1° game o il 1° set). Il sistema "
    "verifica che le quote siano sullo stesso mercato, ma NON che i due book abbiano lo stesso "
    "regolamento di liquidazione in caso di ritiro.");
const QString TESTO_RITIRO_INFO = QStringLiteral(
    "ℹ Escluso ritiro su entrambi i book — verifica comunque: i regolamenti specifici potrebbero "
    "essere diversi, se punti lo fai a tuo rischio (il sistema non può conoscere ogni singolo "
    "regolamento dei bookmaker).");
const QString TOOLTIP_RITIRO_INFO = QStringLiteral(
    "Il sistema controlla solo l'etichetta \"(Escl. Ritiro)\" esposta dal bookmaker sul mercato, "
    "non l'intero regolamento: dettagli come soglie o casi particolari possono comunque differire "
    "tra i due book anche quando entrambi la espongono.");
const QString TOOLTIP_ROI_ANOMALO = QStringLiteral(
    "Un margine cosi' ampio di solito viene corretto dal bookmaker in pochi minuti: se e' ancora "
    "visibile, verifica la quota direttamente sulla pagina del book (tasto \"Apri book\") prima di "
    "piazzare la puntata.");
const QString TOOLTIP_CONSIGLIO_HEADER = QStringLiteral(
    "Consiglio puntata: ordine suggerito (Prima / Seconda / Terza).\nBasato su una logica: "
    "discrepanza delle quote tra i bookmaker sullo stesso esito.\nNON e' certo ne' sicuro: e' solo "
    "un aiuto informativo. La decisione e i rischi restano tuoi.");
const QString TOOLTIP_CONSIGLIO_CELLA = QStringLiteral(
    "Consiglio puntata: ordine suggerito in base a quanto questa quota e' fuori linea rispetto "
    "agli altri bookmaker sullo stesso esito.\nRosso = piu' a rischio di essere corretta, piazza "
    "prima; ambra = intermedia; verde = piu' stabile, puo' aspettare.\nNON e' certo ne' sicuro — "
    "solo un suggerimento informativo. Decisione e rischi restano tuoi.");
const QString TOOLTIP_QUOTA_DEFAULT = QStringLiteral(
    "Doppio click: inserisci la quota che vedi sul sito del book e ricalcola gli stake (se lo "
    "stream e' indietro).");

// These positions must agree with the order of the header labels and with the column count given
// to QTableWidget in the constructor.
constexpr int COL_ESITO = 0;
constexpr int COL_QUOTA = 1;
constexpr int COL_BOOK = 2;
constexpr int COL_STAKE = 3;
constexpr int COL_CONSIGLIO = 4;
constexpr int COL_AZIONI = 5;
// The logo and a letter or two.
constexpr int LARGHEZZA_MINIMA_BOOK = 48;

// Amounts and percentages of the panel have a decimal comma.
QString euro(double valore, int decimali = 2, Segno segno = Segno::solo_negativo) {
    return QString::fromStdString(testo_euro_virgola(valore, decimali, segno));
}

QString percento(double valore, int decimali) {
    return QString::fromStdString(testo_percento_virgola(valore, decimali));
}

// Odds as they are held ("2.05", "2.0"; a JSON integer without decimals), nothing when absent.
std::optional<QString> quota_mostrata(const Json& quota) {
    std::string t = quillmere::testo_quota(quota);
    if (t.empty()) {
        return std::nullopt;
    }
    return QString::fromStdString(t);
}

// A missing price counts as 0, so missing, zero and negative prices are all treated as absent.
// item_quota relies on this check before it reads g["quota"]: on a const JSON object, operator[]
// requires the key to exist.
bool quota_presente(const Json& gamba) {
    return numero_campo(gamba, "quota").value_or(0.0) > 0;
}

// The object name is what style sheets select on. The label is created without a parent and gets
// one when it is added to a layout, so each caller has to place it.
QLabel* etichetta(const QString& testo, const char* oggetto) {
    auto* l = new QLabel(testo);
    l->setObjectName(QString::fromLatin1(oggetto));
    return l;
}

// Qt works out style sheet rules when a widget is polished. Undoing and repeating the polish makes
// it evaluate them again for a widget that already has a style.
void ripolisci(QWidget* w) {
    w->style()->unpolish(w);
    w->style()->polish(w);
}

} // namespace

PannelloDettaglio::PannelloDettaglio(ColoriDettaglio colori, ApplicaItemBook applica_book,
                                     QWidget* parent)
    : QWidget(parent)
    , colori_(std::move(colori))
    , applica_book_(std::move(applica_book)) {
    setObjectName(QStringLiteral("labDettaglio"));
    setAttribute(Qt::WA_StyledBackground, true);
    setMinimumWidth(220);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    lbl_vuoto_ =
        etichetta(QStringLiteral("Seleziona una surebet a sinistra per vedere il piano di gioco."),
                  "labEmpty");
    lbl_vuoto_->setAlignment(Qt::AlignCenter);
    lbl_vuoto_->setWordWrap(true);
    layout->addWidget(lbl_vuoto_);

    corpo_ = new QWidget;
    auto* c = new QVBoxLayout(corpo_);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(12);
    layout->addWidget(corpo_, 1);

    auto* testa = new QHBoxLayout;
    auto* sinistra = new QVBoxLayout;
    lbl_titolo_ = new base::EtichettaTroncata;
    lbl_titolo_->setObjectName(QStringLiteral("labMatchTitle"));
    lbl_meta_ = etichetta(QString(), "labMatchMeta");
    lbl_meta_->setWordWrap(true);
    sinistra->addWidget(lbl_titolo_);
    sinistra->addWidget(lbl_meta_);
    auto* destra = new QVBoxLayout;
    lbl_roi_badge_ = etichetta(QString(), "labRoiBadge");
    lbl_nota_ottimizzazione_ = etichetta(QString(), "labMatchMeta");
    destra->addWidget(lbl_roi_badge_, 0, Qt::AlignRight);
    destra->addWidget(lbl_nota_ottimizzazione_, 0, Qt::AlignRight);
    testa->addLayout(sinistra, 1);
    testa->addLayout(destra);
    c->addLayout(testa);

    lbl_avviso_regolamento_ = etichetta(QString(), "labAvvisoRegolamento");
    lbl_avviso_regolamento_->setWordWrap(true);
    lbl_avviso_regolamento_->setToolTip(TOOLTIP_RITIRO_AVVISO);
    lbl_avviso_regolamento_->hide();
    lbl_avviso_roi_ = etichetta(QString(), "labAvvisoRoiAnomalo");
    lbl_avviso_roi_->setWordWrap(true);
    lbl_avviso_roi_->setToolTip(TOOLTIP_ROI_ANOMALO);
    lbl_avviso_roi_->hide();
    c->addWidget(lbl_avviso_regolamento_);
    c->addWidget(lbl_avviso_roi_);

    auto* carte = new QHBoxLayout;
    for (const char* didascalia : {"ROI", "Profitto", "Stake totale", "Ritorno garantito"}) {
        auto* frame = new QFrame;
        frame->setObjectName(QStringLiteral("labCardFrame"));
        auto* v = new QVBoxLayout(frame);
        v->setContentsMargins(12, 10, 12, 10);
        auto* valore = new QLabel(QStringLiteral("—"));
        auto* cap = new QLabel(QString::fromUtf8(didascalia));
        v->addWidget(valore);
        v->addWidget(cap);
        carte->addWidget(frame);
        card_.push_back(frame);
        valori_card_.push_back(valore);
        didascalie_card_.push_back(cap);
    }
    c->addLayout(carte);

    lbl_piano_ = new QLabel(QStringLiteral("Piano di gioco"));
    QFont fp = lbl_piano_->font();
    fp.setBold(true);
    fp.setPointSize(11);
    lbl_piano_->setFont(fp);
    c->addWidget(lbl_piano_);
    auto* suggerimento = etichetta(
        QStringLiteral("Doppio click sulla Quota: se sul sito e' gia' cambiata, inseriscila e "
                       "ricalcolo gli stake qui (senza aspettare lo stream)."),
        "labMatchMeta");
    suggerimento->setWordWrap(true);
    c->addWidget(suggerimento);

    banner_manuali_ = new QFrame;
    banner_manuali_->setObjectName(QStringLiteral("labCardFrame"));
    auto* b = new QHBoxLayout(banner_manuali_);
    b->setContentsMargins(10, 6, 10, 6);
    auto* testo_banner =
        new QLabel(QStringLiteral("Quote aggiornate a mano: stake ricalcolati in locale."));
    testo_banner->setWordWrap(true);
    auto* ripristina = new QPushButton(QStringLiteral("Ripristina quote stream"));
    b->addWidget(testo_banner, 1);
    b->addWidget(ripristina);
    banner_manuali_->hide();
    card_.push_back(banner_manuali_);
    connect(ripristina, &QPushButton::clicked, this, &PannelloDettaglio::ripristina_quote_manuali);
    c->addWidget(banner_manuali_);

    tabella_ = new QTableWidget(0, 6);
    tabella_->setObjectName(QStringLiteral("labPianoTable"));
    tabella_->setHorizontalHeaderLabels(
        {QStringLiteral("Esito"), QStringLiteral("Quota"), QStringLiteral("Bookmaker"),
         QStringLiteral("Stake"), QStringLiteral("Consiglio\npuntata"), QStringLiteral("Azioni")});
    tabella_->horizontalHeaderItem(COL_CONSIGLIO)->setToolTip(TOOLTIP_CONSIGLIO_HEADER);
    tabella_->horizontalHeaderItem(COL_BOOK)->setToolTip(QStringLiteral("Bookmaker"));
    tabella_->setAlternatingRowColors(true);
    auto* header = tabella_->horizontalHeader();
    header->setMinimumHeight(40);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setMinimumSectionSize(44);
    header->setSectionResizeMode(COL_ESITO, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(COL_QUOTA, QHeaderView::ResizeToContents);
    // Fills the rest of the table, sized by adatta_colonne.
    header->setSectionResizeMode(COL_BOOK, QHeaderView::Interactive);
    header->setSectionResizeMode(COL_STAKE, QHeaderView::Interactive);
    header->setSectionResizeMode(COL_CONSIGLIO, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(COL_AZIONI, QHeaderView::Interactive);
    tabella_->setColumnWidth(COL_STAKE, 110);
    tabella_->setColumnWidth(COL_CONSIGLIO, 72);
    tabella_->setColumnWidth(COL_AZIONI, 170);
    tabella_->verticalHeader()->setVisible(false);
    tabella_->verticalHeader()->setDefaultSectionSize(66);
    tabella_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabella_->setSelectionMode(QAbstractItemView::NoSelection);
    tabella_->setShowGrid(true);
    tabella_->setMinimumHeight(180);
    // Tab leaves the table for its buttons and beyond; Enter opens the leg's page, F2 its
    // manual odds (as a double click on the odds does).
    tabella_->setTabKeyNavigation(false);
    tabella_->installEventFilter(this);
    // A scroll bar that comes or goes changes the room the columns share.
    tabella_->viewport()->installEventFilter(this);
    connect(tabella_, &QTableWidget::cellDoubleClicked, this, [this](int riga, int colonna) {
        if (colonna == COL_QUOTA) {
            Q_EMIT modifica_quota_manuale(riga);
        } else if (colonna == COL_STAKE) {
            Q_EMIT modifica_stake_fisso(riga);
        }
    });
    c->addWidget(tabella_, 1);

    lbl_footer_ = etichetta(QString(), "labMatchMeta");
    c->addWidget(lbl_footer_);
    // The event name and the feed's market label land in these labels: never read as markup.
    for (QLabel* l : findChildren<QLabel*>()) {
        l->setTextFormat(Qt::PlainText);
    }

    set_tema(QStringLiteral("notte"));
    mostra_vuoto();
}

bool PannelloDettaglio::eventFilter(QObject* oggetto, QEvent* evento) {
    if (oggetto == tabella_->viewport() && evento->type() == QEvent::Resize &&
        !corpo_->isHidden()) {
        // Same widths give no new resize: this settles at once.
        adatta_colonne();
    }
    if (oggetto == tabella_ && evento->type() == QEvent::KeyPress) {
        const auto* tasto = static_cast<QKeyEvent*>(evento);
        const int riga = tabella_->currentRow();
        if (riga >= 0 && tasto->modifiers() == Qt::NoModifier) {
            if (tasto->key() == Qt::Key_Return || tasto->key() == Qt::Key_Enter) {
                Q_EMIT apri_book(riga);
                return true;
            }
            if (tasto->key() == Qt::Key_F2) {
                Q_EMIT modifica_quota_manuale(riga);
                return true;
            }
        }
    }
    return QWidget::eventFilter(oggetto, evento);
}

// The table keeps its rows while the body is hidden; the next mostra() replaces them. The
// optimisation note is reset here so that it does not outlast the surebet it belonged to.
void PannelloDettaglio::mostra_vuoto() {
    lbl_vuoto_->show();
    corpo_->hide();
    set_roi_ottimizzato(false);
}

// Text and tooltip are set or cleared together, so an empty note leaves no explanation behind.
void PannelloDettaglio::set_roi_ottimizzato(bool ottimizzato) {
    if (ottimizzato) {
        lbl_nota_ottimizzazione_->setText(QStringLiteral("Stake ottimizzati (±5 €)"));
        lbl_nota_ottimizzazione_->setToolTip(
            QStringLiteral("Il riparto mostrato non è il semplice proporzionale: lo stake totale "
                           "varia di ±5 € rispetto al budget per ottenere un ROI garantito "
                           "migliore."));
    } else {
        lbl_nota_ottimizzazione_->clear();
        lbl_nota_ottimizzazione_->setToolTip(QString());
    }
}

// The three names are roles in palette_, not colours. The lookup by operator[] adds an empty entry
// for an unknown role, so this method cannot be const, unlike colore(), which searches with
// find().
void PannelloDettaglio::stile_avviso(QLabel* label, const char* bg, const char* fg,
                                     const char* bordo) {
    label->setStyleSheet(QStringLiteral("background:%1; color:%2; border:1px solid %3; "
                                        "border-radius:8px; padding:8px 12px; font-size:12px; "
                                        "font-weight:600;")
                             .arg(palette_[bg], palette_[fg], palette_[bordo]));
}

void PannelloDettaglio::mostra(const DatiDettaglio& dati) {
    lbl_vuoto_->hide();
    corpo_->show();
    set_roi_ottimizzato(dati.roi_ottimizzato);
    banner_manuali_->setVisible(!dati.indici_quota_manuale.empty());
    decimali_ = dati.decimali;
    copertura_su_scoperta_ = dati.copertura_su_scoperta;

    const Json& r = dati.risultato;
    const Json& gambe = array_campo(r, "gambe");
    mostra_avviso_regolamento(dati.sport, gambe);
    mostra_avviso_roi(numero_o(r, "profitto_reale_pct", 0.0));
    mostra_riepilogo(dati);

    const double budget = numero_o(r, "budget_reale", 0.0);
    const double divisore = budget == 0.0 ? 1.0 : budget;
    tabella_->clearContents();
    tabella_->setRowCount(static_cast<int>(gambe.size()));
    eta_righe_.assign(gambe.size(), {});
    for (int i = 0; i < static_cast<int>(gambe.size()); ++i) {
        static const Json vuota = Json::object();
        const Json& g = gambe[static_cast<std::size_t>(i)].is_object()
                            ? gambe[static_cast<std::size_t>(i)]
                            : vuota;
        riempi_riga(i, g, dati, divisore);
    }
    applica_stile_bottoni();
    adatta_colonne();
}

// Gives one of three results: hidden for sports without the risk, the info strip when every leg
// excludes retirement, and the stronger warning otherwise. One leg without the exclusion is enough
// for the warning.
void PannelloDettaglio::mostra_avviso_regolamento(const std::string& sport, const Json& gambe) {
    if (!sport_con_rischio_ritiro(sport)) {
        lbl_avviso_regolamento_->hide();
        return;
    }
    // Starts as false for an empty list. Otherwise a surebet without legs would pass as having all
    // of them excluded and get the milder text.
    bool tutte_escluse = !gambe.empty();
    for (const auto& g : gambe) {
        tutte_escluse = tutte_escluse && vero_campo(g, "escluso_ritiro");
    }
    if (tutte_escluse) {
        stile_avviso(lbl_avviso_regolamento_, "info_bg", "info_fg", "info_border");
        lbl_avviso_regolamento_->setText(TESTO_RITIRO_INFO);
        // The label is reused from one surebet to the next, so style, text and tooltip are all
        // replaced in both branches.
        lbl_avviso_regolamento_->setToolTip(TOOLTIP_RITIRO_INFO);
    } else {
        stile_avviso(lbl_avviso_regolamento_, "avviso_bg", "avviso_fg", "avviso_border");
        lbl_avviso_regolamento_->setText(TESTO_RITIRO_AVVISO);
        lbl_avviso_regolamento_->setToolTip(TOOLTIP_RITIRO_AVVISO);
    }
    lbl_avviso_regolamento_->show();
}

void PannelloDettaglio::mostra_avviso_roi(double pct) {
    if (pct < SOGLIA_ROI_ANOMALO_PCT) {
        lbl_avviso_roi_->hide();
        return;
    }
    stile_avviso(lbl_avviso_roi_, "danger_bg", "danger_fg", "danger_border");
    lbl_avviso_roi_->setText(QStringLiteral("⚠ ROI ") + percento(pct, 1) +
                             QStringLiteral(" — margine anomalo: verifica la quota sulla "
                                            "pagina del book (“Apri book”) prima di puntare, "
                                            "potrebbe non essere piu' quella reale."));
    lbl_avviso_roi_->show();
}

void PannelloDettaglio::mostra_riepilogo(const DatiDettaglio& dati) {
    const Json& r = dati.risultato;
    const double pct = numero_o(r, "profitto_reale_pct", 0.0);
    const double budget = numero_o(r, "budget_reale", 0.0);
    const double profitto = numero_o(r, "profitto_reale", 0.0);
    const double ritorno = numero_o(r, "ritorno_garantito", 0.0);
    lbl_titolo_->setText(dati.match.empty() ? QStringLiteral("?")
                                            : QString::fromStdString(dati.match));
    lbl_titolo_->setToolTip(lbl_titolo_->text());
    lbl_meta_->setText(dati.meta);
    lbl_roi_badge_->setText(QStringLiteral("ROI ") + percento(pct, 2));
    valori_card_[0]->setText(percento(pct, 2));
    valori_card_[1]->setText(euro(profitto, 2, Segno::sempre));
    valori_card_[2]->setText(euro(budget, decimali_));
    valori_card_[3]->setText(euro(ritorno));
    lbl_footer_->setText(QStringLiteral("Stake totale ") + euro(budget, decimali_) +
                         QStringLiteral("  ·  Profitto garantito ") + euro(profitto) +
                         QStringLiteral("  ·  ROI ") + percento(pct, 2));
}

// Searches without inserting, so it can be used from the const item builders. An unknown role
// gives an invalid QColor.
QColor PannelloDettaglio::colore(const char* ruolo) const {
    const auto it = palette_.find(ruolo);
    return it == palette_.end() ? QColor() : QColor(it->second);
}

QTableWidgetItem* PannelloDettaglio::item_quota(const Json& g, bool rimossa, bool manuale,
                                                const VariazioneQuota& variazione) const {
    const QColor normale = colore("table_fg");
    const QColor salita = colore("quota_salita");
    const std::optional<QString> quota =
        quota_presente(g) ? quota_mostrata(g["quota"]) : std::optional<QString>{};
    QString testo_q;
    QColor colore_q = normale;
    QString tooltip_q = TOOLTIP_QUOTA_DEFAULT;
    const bool su = variazione.display.startsWith(QStringLiteral("▲"));
    const bool giu = variazione.display.startsWith(QStringLiteral("▼"));
    if (rimossa) {
        std::optional<QString> era = quota;
        if (!era && variazione.ultima_quota_vista) {
            era = quota_mostrata(Json(*variazione.ultima_quota_vista));
        }
        testo_q = era ? QStringLiteral("Tolta (era %1)").arg(*era) : QStringLiteral("Tolta");
        colore_q = colore("quota_tolta");
        tooltip_q = QString::fromUtf8(TOOLTIP_GAMBA_TOLTA);
    } else {
        testo_q = !quota ? QStringLiteral("—")
                  : su   ? *quota + QStringLiteral(" ▲")
                  : giu  ? *quota + QStringLiteral(" ▼")
                         : *quota;
        if (manuale) {
            testo_q += QStringLiteral(" (sito)");
            colore_q = salita;
            tooltip_q = QStringLiteral("Quota inserita a mano (vista sul sito del book).\n"
                                       "Doppio click per modificarla di nuovo.");
        } else if (su || giu) {
            colore_q = su ? salita : colore("quota_scesa");
            const QString precedente = rifila(variazione.display.mid(1));
            tooltip_q = precedente.isEmpty()
                            ? QStringLiteral("Doppio click: inserisci la quota che vedi sul "
                                             "sito e ricalcola gli stake.")
                            : QStringLiteral("Quota precedente: ") + precedente;
        }
    }
    auto* item = new QTableWidgetItem(testo_q);
    item->setTextAlignment(Qt::AlignCenter);
    item->setForeground(colore_q);
    item->setToolTip(tooltip_q);
    return item;
}

// The colour depends on an exact match with the three words. Any other text, including the empty
// one of a removed leg, is shown in the normal table colour.
QTableWidgetItem* PannelloDettaglio::item_consiglio(const QString& consiglio) const {
    const QColor normale = colore("table_fg");
    auto* item = new QTableWidgetItem(consiglio);
    item->setTextAlignment(Qt::AlignCenter);
    item->setForeground(consiglio == QLatin1String("Prima")     ? colore("quota_scesa")
                        : consiglio == QLatin1String("Seconda") ? colore("quota_tolta")
                        : consiglio == QLatin1String("Terza")   ? colore("quota_salita")
                                                                : normale);
    item->setToolTip(TOOLTIP_CONSIGLIO_CELLA);
    return item;
}

void PannelloDettaglio::riempi_riga(int i, const Json& g, const DatiDettaglio& dati,
                                    double divisore) {
    const QColor normale = colore("table_fg");
    const std::string esito = testo_campo(g, "esito");
    const std::string book = testo_campo(g, "bookmaker");
    const bool rimossa = i < static_cast<int>(dati.tolta_per_indice.size()) &&
                         dati.tolta_per_indice[static_cast<std::size_t>(i)];
    const bool manuale = dati.indici_quota_manuale.count(i) > 0;
    const auto var_it = dati.variazioni_quota.find({esito, book});
    const VariazioneQuota variazione =
        var_it != dati.variazioni_quota.end() ? var_it->second : VariazioneQuota{};

    auto* item_esito = new QTableWidgetItem;
    item_esito->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (static_cast<std::size_t>(i) >= eta_righe_.size()) {
        eta_righe_.resize(static_cast<std::size_t>(i) + 1);
    }
    eta_righe_[static_cast<std::size_t>(i)] = {
        esito, book, QString::fromStdString(_etichetta_esito_mercato(esito, dati.mercato)),
        rimossa};
    scrivi_eta(item_esito, eta_righe_[static_cast<std::size_t>(i)], dati);

    auto* item_book = new QTableWidgetItem;
    item_book->setForeground(normale);
    if (applica_book_) {
        applica_book_(item_book, book);
    } else {
        item_book->setText(QString::fromStdString(etichetta_book(book)));
    }
    // A narrow pane shortens the name.
    if (item_book->toolTip().isEmpty()) {
        item_book->setToolTip(item_book->text());
    }

    const double stake = numero_o(g, "stake", 0.0);
    auto* item_stake =
        new QTableWidgetItem(euro(stake, decimali_) + QStringLiteral("  (") +
                             percento(100.0 * stake / divisore, 1) + QStringLiteral(")"));
    item_stake->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    item_stake->setForeground(normale);
    item_stake->setToolTip(QStringLiteral("Doppio click: il book ha accettato meno? Inserisci lo "
                                          "stake accettato e le altre gambe si adeguano."));
    if (const auto nota = dati.note_stake.find(i); nota != dati.note_stake.end()) {
        item_stake->setText(item_stake->text() + QStringLiteral("\n") + nota->second);
        item_stake->setForeground(colore("quota_tolta"));
    }

    QString consiglio;
    if (!rimossa) {
        if (const auto it = dati.consiglio.find(i); it != dati.consiglio.end()) {
            consiglio = it->second;
        }
    }

    tabella_->setItem(i, COL_ESITO, item_esito);
    tabella_->setItem(i, COL_QUOTA, item_quota(g, rimossa, manuale, variazione));
    tabella_->setItem(i, COL_BOOK, item_book);
    tabella_->setItem(i, COL_STAKE, item_stake);
    tabella_->setItem(i, COL_CONSIGLIO, item_consiglio(consiglio));
    const bool con_copertura = dati.copertura_su_scoperta
                                   ? dati.esiti_da_coprire.count(std::string(rifila(esito))) > 0
                                   : true;
    tabella_->setCellWidget(i, COL_AZIONI, crea_azioni(i, rimossa, con_copertura));
    tabella_->setRowHeight(i, 142);
}

void PannelloDettaglio::scrivi_eta(QTableWidgetItem* item, const EtaRiga& riga,
                                   const DatiDettaglio& dati) const {
    item->setText(riga.etichetta);
    item->setToolTip({});
    item->setForeground(colore("table_fg"));
    const auto eta = dati.eta_quote.find({riga.esito, riga.book});
    if (eta == dati.eta_quote.end() || riga.tolta) {
        return;
    }
    // The price's age under the outcome: a stale price is what users trip over first.
    item->setText(riga.etichetta + QStringLiteral("\n") + eta->second.testo);
    item->setToolTip(QStringLiteral("Quota vista l'ultima volta ") + eta->second.testo +
                     QStringLiteral(" fa"));
    if (eta->second.vecchia) {
        item->setForeground(colore("quota_tolta"));
    }
}

void PannelloDettaglio::aggiorna_eta(const DatiDettaglio& dati) {
    const int righe = std::min(tabella_->rowCount(), static_cast<int>(eta_righe_.size()));
    for (int i = 0; i < righe; ++i) {
        if (QTableWidgetItem* item = tabella_->item(i, COL_ESITO); item != nullptr) {
            scrivi_eta(item, eta_righe_[static_cast<std::size_t>(i)], dati);
        }
    }
}

void PannelloDettaglio::adatta_colonne() {
    for (const int col : {COL_ESITO, COL_QUOTA, COL_STAKE, COL_CONSIGLIO}) {
        tabella_->resizeColumnToContents(col);
    }
    const int contenuto_stake = tabella_->columnWidth(COL_STAKE);
    // The action buttons get what their texts need: a cut button hides what it does.
    int azioni = 0;
    for (int riga = 0; riga < tabella_->rowCount(); ++riga) {
        QWidget* cella = tabella_->cellWidget(riga, COL_AZIONI);
        const QMargins m = cella != nullptr ? cella->layout()->contentsMargins() : QMargins();
        for (auto* b : tutti_i_bottoni(riga)) {
            b->ensurePolished();
            // The hint leaves the bold text no air: a few pixels more keep it off the border.
            azioni = std::max(azioni, std::max(b->sizeHint().width(), b->minimumWidth()) +
                                          m.left() + m.right() + 8);
        }
    }
    tabella_->setColumnWidth(COL_AZIONI, azioni > 0 ? azioni : 170);
    int altre = 0;
    for (const int col : {COL_ESITO, COL_QUOTA, COL_CONSIGLIO, COL_AZIONI}) {
        altre += tabella_->columnWidth(col);
    }
    // The bookmakers take the rest; in a narrow pane the stake gives up its spare width first,
    // then the names end with "…" down to the logo.
    const int libero = tabella_->viewport()->width() - altre - 2;
    const int stake =
        std::clamp(libero - LARGHEZZA_MINIMA_BOOK, contenuto_stake, std::max(contenuto_stake, 110));
    tabella_->setColumnWidth(COL_STAKE, stake);
    const int book = std::max(LARGHEZZA_MINIMA_BOOK, libero - stake);
    tabella_->setColumnWidth(COL_BOOK, book);
    QTableWidgetItem* intestazione = tabella_->horizontalHeaderItem(COL_BOOK);
    QFont grassetto = tabella_->horizontalHeader()->font();
    grassetto.setBold(true);
    intestazione->setText(
        QFontMetrics(grassetto).elidedText(QStringLiteral("Bookmaker"), Qt::ElideRight, book - 10));
}

// isHidden() is true when the body itself has been hidden, not merely because the window is not on
// screen yet. The empty state therefore skips the work, and mostra() fits the columns when the
// body returns.
void PannelloDettaglio::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    if (!corpo_->isHidden()) {
        adatta_colonne();
    }
}

QWidget* PannelloDettaglio::crea_azioni(int indice, bool tolta, bool con_copertura) {
    auto* cella = new QWidget;
    auto* v = new QVBoxLayout(cella);
    v->setContentsMargins(6, 8, 6, 8);
    v->setSpacing(10);
    auto bottone = [&](const QString& testo_b, const char* nome, int altezza, int larghezza,
                       const QString& tooltip) {
        auto* b = new QPushButton(testo_b);
        b->setObjectName(QString::fromLatin1(nome));
        b->setFixedHeight(altezza);
        b->setMinimumWidth(larghezza);
        b->setProperty("altezza_fissa", altezza);
        b->setToolTip(tooltip);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setCursor(Qt::PointingHandCursor);
        v->addWidget(b);
        return b;
    };
    auto* apri =
        bottone(QStringLiteral("Apri book"), "labApriBook", 30, 100,
                tolta ? QStringLiteral(
                            "Quota non trovata nello scrape di questo giro: puoi comunque aprire "
                            "il book per verificare di persona se offre ancora questo mercato "
                            "(magari a una quota diversa).")
                      : QStringLiteral("Apri il sito del bookmaker per questa gamba"));
    auto* segna = bottone(
        QStringLiteral("Segna"), "labSegnaGamba", 30, 72,
        tolta ? QStringLiteral("Quota non trovata in questo giro: se hai gia' piazzato un'altra "
                               "gamba e questa non e' disponibile, usa \"Questa l'ho piazzata: "
                               "trova le altre\" sulla gamba gia' piazzata.")
              : QStringLiteral("Segna questa gamba come giocata nel portafoglio"));
    connect(apri, &QPushButton::clicked, this, [this, indice] { Q_EMIT apri_book(indice); });
    connect(segna, &QPushButton::clicked, this, [this, indice] { Q_EMIT segna_giocata(indice); });
    {
        auto* copri =
            copertura_su_scoperta_
                ? bottone(QStringLiteral("Copertura di\nemergenza"), "labCopriGambaChiusa", 44, 100,
                          QStringLiteral("Questa gamba non e' ancora segnata. Cerca alternative "
                                         "usando stake/quota reali delle gambe gia' piazzate nel "
                                         "Registro."))
                : bottone(
                      QStringLiteral("Questa l'ho piazzata:\ntrova le altre"),
                      "labCopriGambaChiusa", 44, 100,
                      QStringLiteral("Questa gamba = gia' piazzata (usa stake/quota di questa "
                                     "card, anche senza aver premuto Segna). Cerca ORA le quote "
                                     "migliori per coprire le altre gambe e limitare la "
                                     "perdita."));
        copri->setProperty("copertura_scoperta", copertura_su_scoperta_);
        connect(copri, &QPushButton::clicked, this,
                [this, indice] { Q_EMIT copri_gamba_chiusa(indice); });
        // Not yet to be covered: the button keeps its room, so that when the first mark brings
        // it the column keeps its width and nothing moves under the pointer.
        if (!con_copertura) {
            QSizePolicy politica = copri->sizePolicy();
            politica.setRetainSizeWhenHidden(true);
            copri->setSizePolicy(politica);
            copri->hide();
        }
    }
    // From the top down: a coverage button that appears after a mark goes below, and "Segna"
    // stays where the user's next click lands.
    v->addStretch(1);
    return cella;
}

std::vector<QPushButton*> PannelloDettaglio::bottoni_gamba(int riga) const {
    std::vector<QPushButton*> bottoni;
    for (auto* b : tutti_i_bottoni(riga)) {
        if (!b->isHidden()) {
            bottoni.push_back(b);
        }
    }
    return bottoni;
}

std::vector<QPushButton*> PannelloDettaglio::tutti_i_bottoni(int riga) const {
    std::vector<QPushButton*> bottoni;
    if (QWidget* cella = tabella_->cellWidget(riga, COL_AZIONI)) {
        for (auto* b : cella->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            bottoni.push_back(b);
        }
    }
    return bottoni;
}

void PannelloDettaglio::applica_stile_bottoni() {
    for (int riga = 0; riga < tabella_->rowCount(); ++riga) {
        for (auto* b : tutti_i_bottoni(riga)) {
            QString stile;
            if (b->objectName() == QLatin1String("labApriBook")) {
                stile = palette_["btn_apri"];
            } else if (b->objectName() == QLatin1String("labSegnaGamba")) {
                stile = palette_["btn_segna"];
            } else {
                stile = b->property("copertura_scoperta").toBool()
                            ? palette_["btn_copertura_emergenza"]
                            : palette_["btn_copertura"];
            }
            if (!b->isEnabled()) {
                stile += palette_["btn_disabilitato"];
            }
            b->setStyleSheet(stile);
            ripolisci(b);
            // The sheet's minimum height counts without padding and border: the button keeps
            // its own, so that three of them fit the row.
            b->ensurePolished();
            b->setFixedHeight(b->property("altezza_fissa").toInt());
        }
        // The style's minimum heights add padding and border to the buttons: grow the row
        // rather than clip the coverage button under the others.
        if (QWidget* cella = tabella_->cellWidget(riga, COL_AZIONI)) {
            cella->layout()->invalidate();
            tabella_->setRowHeight(riga, std::max(142, cella->minimumSizeHint().height()));
        }
    }
}

// Any name other than "notte" is taken as "giorno". Labels, cards and buttons change at once;
// table items and the warning strips hold the colours they were filled with and take the new ones
// at the next mostra().
void PannelloDettaglio::set_tema(const QString& tema) {
    tema_ = tema == QLatin1String("notte") ? tema : QStringLiteral("giorno");
    palette_ = colori_ ? colori_(tema_) : std::map<std::string, QString>{};
    lbl_piano_->setStyleSheet(QStringLiteral("color:%1;").arg(palette_["titolo"]));
    // The selector names the frame's object name, so the border and background stay on the card
    // and are not inherited by the labels inside it.
    for (auto* frame : card_) {
        frame->setStyleSheet(QStringLiteral("QFrame#labCardFrame { background:%1; border:1px solid "
                                            "%2; border-radius:8px; }")
                                 .arg(palette_["card_bg"], palette_["card_border"]));
    }
    for (auto* v : valori_card_) {
        v->setStyleSheet(QStringLiteral("font-size:18px; font-weight:bold; color:%1; border:none;")
                             .arg(palette_["val"]));
    }
    for (auto* cap : didascalie_card_) {
        cap->setStyleSheet(
            QStringLiteral("font-size:12px; color:%1; border:none;").arg(palette_["caption"]));
    }
    applica_stile_bottoni();
}

} // namespace quillmere::board
