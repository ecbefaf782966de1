#include "portfolio/ui/pannello_conti.h"

#include "base/bookmaker/catalogo_bookmaker.h"
#include "base/campi_json.h"
#include "base/commissione.h"
#include "base/numeri.h"
#include "base/testi_importi.h"
#include "base/testo.h"
#include "base/ui/casella_decimale.h"
#include "base/ui/celle_bookmaker.h"
#include "portfolio/archivio.h"
#include "portfolio/conti.h"
#include "portfolio/dettagli_conto.h"
#include "portfolio/errore_portafoglio.h"
#include "portfolio/ui/colonne_ferme.h"
#include "portfolio/ui/finestra_segna_giocata.h"

#include <cmath>
#include <utility>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quillmere::portfolio {

namespace {

constexpr const char* TITOLO = "Conti";
// Status, maximum stake and exchange commission share one column: the pane is narrow.
constexpr int COLONNA_STATO = 5;

struct VoceStato {
    const char* chiave;
    const char* testo;
};
constexpr VoceStato STATI[] = {
    {STATO_CONTO_ATTIVO, "Attivo"},
    {STATO_CONTO_LIMITATO, "Limitato"},
    {STATO_CONTO_CHIUSO, "Chiuso"},
};

QString testo_stato(const std::string& chiave) {
    for (const auto& v : STATI) {
        if (chiave == v.chiave) {
            return QString::fromUtf8(v.testo);
        }
    }
    return QString::fromUtf8(STATI[0].testo);
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QTableWidgetItem* cella_importo(const Documento& snapshot, const char* chiave) {
    return new QTableWidgetItem(
        q(testo_cifra(numero_o(snapshot, chiave, 0.0, Lettura::anche_testo))));
}

} // namespace

PannelloConti::PannelloConti(Archivio& archivio, QWidget* parent, MessaggiPortafoglio messaggi)
    : QWidget(parent)
    , archivio_(archivio)
    , messaggi_(std::move(messaggi)) {
    costruisci();
    _ricarica();
    mostra_dettagli();
}

void PannelloConti::costruisci() {
    setObjectName(QStringLiteral("labConfigPanel"));
    setAttribute(Qt::WA_StyledBackground, true);
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    auto* titolo = new QLabel(QStringLiteral("Conti bookmaker"));
    titolo->setObjectName(QStringLiteral("labConfigTitolo"));
    QFont font = titolo->font();
    font.setPointSize(14);
    font.setBold(true);
    titolo->setFont(font);
    layout->addWidget(titolo);
    auto* spiegazione = new QLabel(QStringLiteral(
        "Disponibile = soldi liberi per nuove puntate. Impegnato = stake su eventi non ancora "
        "liquidati. La «Puntata» da distribuire (in alto) si imposta a parte."));
    spiegazione->setWordWrap(true);
    layout->addWidget(spiegazione);

    tabella_ = new QTableWidget(0, 6);
    tabella_->setHorizontalHeaderLabels(
        {QStringLiteral("Bookmaker"), QStringLiteral("Disponibile €"),
         QStringLiteral("Impegnato €"), QStringLiteral("Saldo contabile €"), QStringLiteral("Note"),
         QStringLiteral("Stato")});
    tabella_->horizontalHeaderItem(COLONNA_STATO)
        ->setToolTip(QStringLiteral("Stato del conto, puntata massima accettata e commissione "
                                    "exchange sulla vincita netta (si imposta in Impostazioni → "
                                    "Puntate)."));
    QHeaderView* header = tabella_->horizontalHeader();
    header->setMinimumSectionSize(72);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c <= 3; ++c) {
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
    header->setSectionResizeMode(4, QHeaderView::Interactive);
    header->setSectionResizeMode(COLONNA_STATO, QHeaderView::ResizeToContents);
    // The note starts narrow: in the main window's pane the bookmaker column needs the room.
    header->resizeSection(4, header->minimumSectionSize());
    tabella_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabella_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(tabella_, &QTableWidget::itemSelectionChanged, this,
            [this] { _sync_combo_da_tabella(); });
    layout->addWidget(tabella_, 1);

    auto* riga = new QHBoxLayout;
    riga->addWidget(new QLabel(QStringLiteral("Book:")));
    combo_book_ = new QComboBox;
    combo_book_->setObjectName(QStringLiteral("labContiComboBook"));
    combo_book_->setEditable(false);
    combo_book_->setMaxVisibleItems(15);
    combo_book_->setMinimumWidth(200);
    combo_book_->view()->setMinimumWidth(220);
    for (const auto& voce : BOOKMAKER_SELEZIONABILI()) {
        combo_book_->addItem(q(voce.etichetta), q(voce.chiave));
    }
    riga->addWidget(combo_book_, 1);
    riga->addWidget(new QLabel(QStringLiteral("Importo €:")));
    spin_importo_ = new base::CasellaDecimale;
    spin_importo_->setRange(0.01, 1000000.0);
    spin_importo_->setDecimals(2);
    spin_importo_->setValue(100.0);
    spin_importo_->setFixedWidth(88);
    riga->addWidget(spin_importo_);
    btn_deposito_ = new QPushButton(QStringLiteral("Deposito"));
    btn_prelievo_ = new QPushButton(QStringLiteral("Prelievo"));
    btn_elimina_ = new QPushButton(QStringLiteral("Elimina"));
    btn_elimina_->setToolTip(QStringLiteral("Toglie il bookmaker selezionato dalla lista Conti"));
    connect(btn_deposito_, &QPushButton::clicked, this, [this] { _movimento(+1); });
    connect(btn_prelievo_, &QPushButton::clicked, this, [this] { _movimento(-1); });
    connect(btn_elimina_, &QPushButton::clicked, this, [this] { _elimina_conto(); });
    connect(combo_book_, &QComboBox::currentIndexChanged, this,
            [this] { seleziona_riga_del_book(); });
    layout->addLayout(riga);
    // The buttons under the choice: on one line they would not fit the right-hand pane.
    auto* bottoni = new QHBoxLayout;
    bottoni->addStretch(1);
    bottoni->addWidget(btn_deposito_);
    bottoni->addWidget(btn_prelievo_);
    bottoni->addWidget(btn_elimina_);
    layout->addLayout(bottoni);
    costruisci_dettagli(layout);
}

void PannelloConti::costruisci_dettagli(QVBoxLayout* layout) {
    auto* riga = new QHBoxLayout;
    riga->addWidget(new QLabel(QStringLiteral("Stato:")));
    combo_stato_ = new QComboBox;
    combo_stato_->setObjectName(QStringLiteral("labContiComboStato"));
    for (const auto& v : STATI) {
        combo_stato_->addItem(QString::fromUtf8(v.testo), QString::fromUtf8(v.chiave));
    }
    combo_stato_->setToolTip(
        QStringLiteral("Chiuso: le sue gambe non vengono proposte se un altro book offre la "
                       "stessa quota. Limitato: le sue gambe sono segnalate."));
    riga->addWidget(combo_stato_);
    riga->addWidget(new QLabel(QStringLiteral("Puntata max €:")));
    spin_massimo_ = new base::CasellaDecimale;
    spin_massimo_->setObjectName(QStringLiteral("labContiMassimo"));
    spin_massimo_->setRange(0.0, 1000000.0);
    spin_massimo_->setDecimals(2);
    spin_massimo_->setSpecialValueText(QStringLiteral("nessuna"));
    spin_massimo_->setToolTip(
        QStringLiteral("Il massimo che il book accetta: la gamba su questo book non lo supera "
                       "e le altre si adeguano. 0 = nessun limite."));
    riga->addWidget(spin_massimo_);
    layout->addLayout(riga);
    auto* nota = new QHBoxLayout;
    nota->addWidget(new QLabel(QStringLiteral("Nota:")));
    edit_nota_ = new QLineEdit;
    edit_nota_->setObjectName(QStringLiteral("labContiNota"));
    nota->addWidget(edit_nota_, 1);
    btn_salva_conto_ = new QPushButton(QStringLiteral("Salva conto"));
    btn_salva_conto_->setToolTip(QStringLiteral("Salva stato, puntata massima e nota del book"));
    nota->addWidget(btn_salva_conto_);
    layout->addLayout(nota);
    auto* trasferimento = new QHBoxLayout;
    trasferimento->addWidget(new QLabel(QStringLiteral("Verso:")));
    combo_verso_ = new QComboBox;
    combo_verso_->setObjectName(QStringLiteral("labContiComboVerso"));
    combo_verso_->setMaxVisibleItems(15);
    for (const auto& voce : BOOKMAKER_SELEZIONABILI()) {
        combo_verso_->addItem(q(voce.etichetta), q(voce.chiave));
    }
    trasferimento->addWidget(combo_verso_, 1);
    btn_trasferisci_ = new QPushButton(QStringLiteral("Trasferisci"));
    btn_trasferisci_->setToolTip(
        QStringLiteral("Sposta l'importo dal book scelto sopra a questo: un prelievo e un "
                       "deposito con lo stesso riferimento, entrambi o nessuno."));
    trasferimento->addWidget(btn_trasferisci_);
    layout->addLayout(trasferimento);
    connect(btn_salva_conto_, &QPushButton::clicked, this, [this] { salva_conto(); });
    connect(btn_trasferisci_, &QPushButton::clicked, this, [this] { _trasferisci(); });
    connect(combo_book_, &QComboBox::currentIndexChanged, this, [this] { mostra_dettagli(); });
}

void PannelloConti::mostra_dettagli() {
    if (combo_stato_ == nullptr) {
        return;
    }
    const std::string book = _book_selezionato();
    const auto letto = archivio_.carica_condivisa();
    const Documento* conto = nullptr;
    if (const auto it = letto->find("conti"); it != letto->end() && it->is_object()) {
        if (const auto c = it->find(book); c != it->end() && c->is_object()) {
            conto = &*c;
        }
    }
    const Documento vuoto = Documento::object();
    const Documento& c = conto ? *conto : vuoto;
    combo_stato_->setCurrentIndex(combo_stato_->findData(q(stato_conto(c))));
    spin_massimo_->setValue(numero_o(c, "puntata_massima", 0.0, Lettura::anche_testo));
    edit_nota_->setText(q(testo_campo(c, "note", "")));
}

bool PannelloConti::aggiorna(const std::function<void(Documento&)>& modifica) {
    try {
        archivio_.aggiornamento_bloccato(modifica);
    } catch (const std::exception& e) {
        messaggi_.avviso(this, QString::fromUtf8(TITOLO), QString::fromUtf8(e.what()));
        return false;
    }
    _ricarica();
    Q_EMIT dati_cambiati();
    return true;
}

void PannelloConti::salva_conto() {
    const std::string book = _book_selezionato();
    if (book.empty()) {
        return;
    }
    DettagliConto dettagli;
    dettagli.stato = combo_stato_->currentData().toString().toStdString();
    if (spin_massimo_->value() > 0.0) {
        dettagli.puntata_massima = spin_massimo_->value();
    }
    dettagli.note = edit_nota_->text().toStdString();
    aggiorna([&](Documento& d) { imposta_dettagli_conto(d, book, dettagli); });
}

void PannelloConti::_trasferisci() {
    const std::string da = _book_selezionato();
    const std::string a = combo_verso_->currentData().toString().toStdString();
    if (da.empty() || a.empty()) {
        return;
    }
    const double importo = spin_importo_->value();
    aggiorna([&](Documento& d) { trasferisci(d, da, a, importo); });
}

void PannelloConti::_ricarica() {
    const auto letto = archivio_.carica_condivisa();
    const Documento& documento = *letto;
    const std::vector<Documento> conti = elenco_conti(documento);
    tabella_->setUpdatesEnabled(false);
    const ColonneFerme ferme(tabella_->horizontalHeader());
    tabella_->setRowCount(static_cast<int>(conti.size()));
    for (int r = 0; r < static_cast<int>(conti.size()); ++r) {
        const Documento& conto = conti[static_cast<std::size_t>(r)];
        const std::string chiave = testo_campo(conto, "bookmaker", "");
        auto* cella = new QTableWidgetItem;
        applica_item_tabella_book(cella, chiave);
        cella->setData(Qt::UserRole, q(chiave));
        tabella_->setItem(r, 0, cella);
        tabella_->setItem(r, 1, cella_importo(conto, "disponibile"));
        tabella_->setItem(r, 2, cella_importo(conto, "impegnato"));
        tabella_->setItem(r, 3, cella_importo(conto, "saldo_contabile"));
        tabella_->setItem(r, 4, new QTableWidgetItem(q(testo_campo(conto, "note", ""))));
        tabella_->setItem(r, COLONNA_STATO, cella_stato(documento, chiave));
    }
    tabella_->setUpdatesEnabled(true);
    seleziona_riga_del_book();
}

// The highlighted row is always the bookmaker in the box, or none.
QTableWidgetItem* PannelloConti::cella_stato(const Documento& documento,
                                             const std::string& chiave) const {
    const Documento vuoto = Documento::object();
    const auto conti = documento.find("conti");
    const Documento* record = conti != documento.end() ? campo(*conti, chiave) : nullptr;
    const Documento& conto = record ? *record : vuoto;
    QString testo = testo_stato(stato_conto(conto));
    const double massimo = numero_o(conto, "puntata_massima", 0.0, Lettura::anche_testo);
    if (massimo > 0.0) {
        testo += QStringLiteral(" · max ") + q(testo_cifra(massimo));
    }
    const double commissione = config_ != nullptr ? base::commissione_book(*config_, chiave) : 0.0;
    if (commissione > 0.0) {
        testo += QStringLiteral(" · comm. ") + q(testo_percento_virgola(commissione, 2));
    }
    return new QTableWidgetItem(testo);
}

void PannelloConti::seleziona_riga_del_book() {
    const QString chiave = combo_book_->currentData().toString();
    for (int r = 0; r < tabella_->rowCount(); ++r) {
        const QTableWidgetItem* cella = tabella_->item(r, 0);
        if (cella != nullptr && !chiave.isEmpty() &&
            cella->data(Qt::UserRole).toString() == chiave) {
            tabella_->selectRow(r);
            return;
        }
    }
    tabella_->clearSelection();
}

// Makes the given bookmaker current in the combo. A key that the selectable list did not supply is
// appended first, so an account already stored can still be chosen; later calls find that entry
// and add no duplicate.
void PannelloConti::seleziona_book(const std::string& chiave) {
    int indice = combo_book_->findData(q(chiave));
    if (indice < 0) {
        combo_book_->addItem(q(_etichetta_book(chiave)), q(chiave));
        indice = combo_book_->count() - 1;
    }
    combo_book_->setCurrentIndex(indice);
}

void PannelloConti::_sync_combo_da_tabella() {
    const QList<QTableWidgetItem*> scelte = tabella_->selectedItems();
    // A cleared selection leaves the combo as it was, so the last chosen bookmaker remains the
    // target.
    if (scelte.isEmpty()) {
        return;
    }
    // The selected item may be in any column, so the row's first cell is fetched to get the key.
    const QTableWidgetItem* cella = tabella_->item(scelte.first()->row(), 0);
    const QString chiave = cella ? cella->data(Qt::UserRole).toString() : QString();
    if (!chiave.isEmpty()) {
        seleziona_book(chiave.toStdString());
    }
}

std::string PannelloConti::_book_selezionato() const {
    const QString chiave = combo_book_->currentData().toString();
    if (!chiave.isEmpty()) {
        return chiave.toStdString();
    }
    const std::string grezzo = combo_book_->currentText().toStdString();
    const std::string testo(rifila(grezzo));
    if (testo.empty()) {
        return {};
    }
    const QString piegato = q(testo).toCaseFolded();
    for (const auto& voce : BOOKMAKER_DISPONIBILI()) {
        if (q(voce.etichetta).toCaseFolded() == piegato || voce.chiave == testo) {
            return voce.chiave;
        }
    }
    return q(testo).toLower().replace(QLatin1Char(' '), QLatin1Char('_')).toStdString();
}

void PannelloConti::_movimento(int segno) {
    const std::string book = _book_selezionato();
    if (book.empty()) {
        return;
    }
    const double importo = segno * spin_importo_->value();
    const char* tipo = segno > 0 ? "deposito" : "prelievo";
    try {
        archivio_.aggiornamento_bloccato([&](Documento& documento) {
            regola_disponibile(documento, book, importo, "manuale da Conti", tipo);
        });
    } catch (const std::exception& e) {
        messaggi_.avviso(this, QString::fromUtf8(TITOLO), QString::fromUtf8(e.what()));
        return;
    }
    _ricarica();
    Q_EMIT dati_cambiati();
}

void PannelloConti::_elimina_conto() {
    // The one shown in the box, which the highlighted row follows.
    const std::string book = _book_selezionato();
    if (book.empty()) {
        messaggi_.informazione(this, QString::fromUtf8(TITOLO),
                               QStringLiteral("Seleziona un bookmaker da eliminare."));
        return;
    }
    Documento documento = archivio_.carica();
    const Documento snapshot = snapshot_conto(documento, book, false);
    const double disponibile = numero_o(snapshot, "disponibile", 0.0, Lettura::anche_testo);
    QString domanda =
        QStringLiteral("Eliminare %1 dalla lista Conti?").arg(q(_etichetta_book(book)));
    if (std::abs(disponibile) > 1e-09) {
        domanda += QStringLiteral("\n\nDisponibile attuale: %1 (verra' perso dal registro conti).")
                       .arg(q(testo_euro(disponibile)));
    }
    if (!messaggi_.chiedi(this, QString::fromUtf8(TITOLO), domanda)) {
        return;
    }
    try {
        archivio_.aggiornamento_bloccato([&](Documento& d) { elimina_conto(d, book); });
    } catch (const std::exception& e) {
        messaggi_.avviso(this, QString::fromUtf8(TITOLO), QString::fromUtf8(e.what()));
        return;
    }
    _ricarica();
    Q_EMIT dati_cambiati();
}

} // namespace quillmere::portfolio
