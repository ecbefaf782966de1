#include "portfolio/ui/pannello_movimenti.h"

#include "base/campi_json.h"
#include "base/numeri.h"
#include "base/testi_importi.h"
#include "portfolio/archivio.h"
#include "portfolio/estratto_conto.h"
#include "portfolio/registro/testi_registro.h"
#include "portfolio/ui/campi_periodo.h"
#include "portfolio/ui/modello_movimenti.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace quillmere::portfolio {

namespace {

// Fills a choice with "Tutti" and the given keys, keeping the key chosen before.
void riempi(QComboBox* scelta, const std::vector<std::string>& chiavi,
            const std::function<QString(const std::string&)>& etichetta) {
    const QString prima = scelta->currentData().toString();
    scelta->clear();
    scelta->addItem(QStringLiteral("Tutti"), QString());
    for (const std::string& k : chiavi) {
        scelta->addItem(etichetta(k), QString::fromStdString(k));
    }
    const int i = scelta->findData(prima);
    if (i >= 0) {
        scelta->setCurrentIndex(i);
    } else if (!prima.isEmpty()) {
        // A key no movement names any more stays chosen, so the filter does not widen by itself.
        scelta->addItem(etichetta(prima.toStdString()), prima);
        scelta->setCurrentIndex(scelta->count() - 1);
    }
}

} // namespace

PannelloMovimenti::PannelloMovimenti(Archivio& archivio, nlohmann::ordered_json& config,
                                     QWidget* parent)
    : QWidget(parent)
    , archivio_(archivio)
    , config_(&config)
    , segui_tema_(
          *this, [this] { return testo_campo(*config_, "tema_ui", "notte") != tema_; },
          [this] { ricarica(); }) {
    costruisci();
    ricarica();
}

void PannelloMovimenti::costruisci() {
    setObjectName(QStringLiteral("labConfigPanel"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(this);
    auto* titolo = new QLabel(QStringLiteral("Movimenti"));
    titolo->setObjectName(QStringLiteral("labConfigTitolo"));
    QFont f = titolo->font();
    f.setPointSize(14);
    f.setBold(true);
    titolo->setFont(f);
    layout->addWidget(titolo);
    periodo_ = new CampiPeriodo;
    connect(periodo_, &CampiPeriodo::cambiato, this, [this] { ricarica(); });
    layout->addWidget(periodo_);

    auto* filtri = new QHBoxLayout;
    filtri->addWidget(new QLabel(QStringLiteral("Tipo:")));
    tipo_ = new QComboBox;
    tipo_->setMinimumWidth(120);
    filtri->addWidget(tipo_);
    filtri->addSpacing(12);
    filtri->addWidget(new QLabel(QStringLiteral("Bookmaker:")));
    book_ = new QComboBox;
    book_->setMinimumWidth(120);
    book_->setMaxVisibleItems(15);
    filtri->addWidget(book_);
    filtri->addStretch(1);
    layout->addLayout(filtri);
    for (QComboBox* c : {tipo_, book_}) {
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (!in_riempimento_) {
                ricarica();
            }
        });
    }
    totali_ = new QLabel;
    totali_->setWordWrap(true);
    layout->addWidget(totali_);

    modello_ = new ModelloMovimenti(this);
    tabella_ = new QTableView;
    tabella_->setObjectName(QStringLiteral("labMovimentiTabella"));
    tabella_->setModel(modello_);
    tabella_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabella_->setSelectionMode(QAbstractItemView::SingleSelection);
    tabella_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabella_->setAlternatingRowColors(true);
    tabella_->verticalHeader()->hide();
    tabella_->setToolTip(
        QStringLiteral("Doppio clic su un movimento di una giocata: la apre nel Registro."));
    QHeaderView* header = tabella_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(ModelloMovimenti::NOTA, QHeaderView::Stretch);
    connect(tabella_, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { apri_riga(i.row()); });
    layout->addWidget(tabella_, 1);
}

void PannelloMovimenti::riempi_filtri(const Documento& documento) {
    in_riempimento_ = true;
    riempi(tipo_, tipi_movimenti(documento), etichetta_tipo_movimento);
    riempi(book_, bookmaker_movimenti(documento),
           [](const std::string& k) { return QString::fromStdString(_etichetta_book(k)); });
    in_riempimento_ = false;
}

void PannelloMovimenti::ricarica(nlohmann::ordered_json& config) {
    config_ = &config;
    ricarica();
}

void PannelloMovimenti::ricarica() {
    const auto documento = archivio_.carica_condivisa();
    riempi_filtri(*documento);
    FiltroMovimenti filtro;
    filtro.inizio = periodo_->inizio();
    filtro.fine = periodo_->fine();
    filtro.tipo = tipo_->currentData().toString().toStdString();
    filtro.bookmaker = book_->currentData().toString().toStdString();
    auto righe = estratto_conto(*documento, filtro);
    double entrate = 0.0;
    double uscite = 0.0;
    const Documento& movimenti = array_campo(*documento, "movimenti");
    for (const RigaEstratto& r : righe) {
        const double v = numero_o(movimenti[r.indice], "importo", 0.0, Lettura::anche_testo);
        (v >= 0 ? entrate : uscite) += v;
    }
    totali_->setText(
        QStringLiteral("Movimenti: %1 · Entrate: %2 · Uscite: %3 · Netto: %4")
            .arg(righe.size())
            .arg(QString::fromStdString(testo_euro(entrate, 2, Segno::sempre)),
                 QString::fromStdString(testo_euro(uscite)),
                 QString::fromStdString(testo_euro(entrate + uscite, 2, Segno::sempre))));
    tema_ = testo_campo(*config_, "tema_ui", "notte");
    modello_->imposta(documento, std::move(righe), tema_);
}

void PannelloMovimenti::apri_riga(int riga) {
    if (riga < 0 || riga >= modello_->rowCount()) {
        return;
    }
    const QString id = modello_->index(riga, 0).data(Qt::UserRole).toString();
    if (!id.isEmpty()) {
        Q_EMIT apri_sessione(id);
    }
}

void PannelloMovimenti::changeEvent(QEvent* evento) {
    QWidget::changeEvent(evento);
    segui_tema_.evento(*evento);
}

} // namespace quillmere::portfolio
