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
#include <QListView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quillmere::portfolio {

namespace {

constexpr const char* TITOLO = "Conti";
constexpr int COLONNA_COMMISSIONE = 5;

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
        "liquidati. La «Puntata da distribuire» (in alto) si imposta a parte."));
    spiegazione->setWordWrap(true);
    layout->addWidget(spiegazione);

    tabella_ = new QTableWidget(0, 6);
    tabella_->setHorizontalHeaderLabels(
        {QStringLiteral("Bookmaker"), QStringLiteral("Disponibile €"),
         QStringLiteral("Impegnato €"), QStringLiteral("Saldo contabile €"), QStringLiteral("Note"),
         QStringLiteral("Commissione")});
    tabella_->horizontalHeaderItem(COLONNA_COMMISSIONE)
        ->setToolTip(QStringLiteral("Commissione exchange sulla vincita netta: si imposta in "
                                    "Impostazioni → Puntate."));
    QHeaderView* header = tabella_->horizontalHeader();
    header->setMinimumSectionSize(72);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c <= 3; ++c) {
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
    header->setSectionResizeMode(4, QHeaderView::Interactive);
    header->setSectionResizeMode(COLONNA_COMMISSIONE, QHeaderView::ResizeToContents);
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
        const double commissione =
            config_ != nullptr ? base::commissione_book(*config_, chiave) : 0.0;
        auto* cella_commissione = new QTableWidgetItem(
            commissione > 0.0 ? q(testo_percento_virgola(commissione, 2)) : QStringLiteral("—"));
        cella_commissione->setTextAlignment(Qt::AlignCenter);
        tabella_->setItem(r, COLONNA_COMMISSIONE, cella_commissione);
    }
    tabella_->setUpdatesEnabled(true);
    seleziona_riga_del_book();
}

// The highlighted row is always the bookmaker in the box, or none.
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
    if (scelte.isEmpty()) {
        return;
    }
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
