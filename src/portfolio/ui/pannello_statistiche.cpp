#include "portfolio/ui/pannello_statistiche.h"

#include "base/campi_json.h"
#include "base/numeri.h"
#include "base/testi_importi.h"
#include "portfolio/archivio.h"
#include "portfolio/registro/testi_registro.h"
#include "portfolio/statistiche.h"
#include "portfolio/ui/campi_periodo.h"
#include "portfolio/ui/grafico_barre.h"
#include "portfolio/ui/modello_voci_statistiche.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace quillmere::portfolio {

namespace {

const char* const CIFRE[] = {
    "Sessioni liquidate", "Volume",    "P&L realizzato",  "Yield",   "Quota media",
    "Profitto atteso",    "CLV medio", "Sessioni aperte", "In gioco"};

const char* const SCHEDE[][2] = {{"Bookmaker", "per_bookmaker"},
                                 {"Sport", "per_sport"},
                                 {"Mercato", "per_mercato"},
                                 {"Mese", "per_mese"}};

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QString euro(const Documento& v, bool segno = false) {
    if (!v.is_number()) {
        return QStringLiteral("—");
    }
    return q(testo_euro(v.get<double>(), 2, segno ? Segno::sempre : Segno::solo_negativo));
}

QString percento(const Documento& v) {
    return v.is_number() ? q(testo_percento(v.get<double>(), 2, Segno::sempre))
                         : QStringLiteral("—");
}

std::vector<std::pair<QString, double>> barre(const Documento& voci, bool bookmaker) {
    std::vector<std::pair<QString, double>> r;
    for (const auto& [chiave, v] : voci.items()) {
        r.emplace_back(q(bookmaker ? _etichetta_book(chiave) : chiave), v["pnl"].get<double>());
    }
    return r;
}

} // namespace

PannelloStatistiche::PannelloStatistiche(Archivio& archivio, nlohmann::ordered_json& config,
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

void PannelloStatistiche::costruisci() {
    setObjectName(QStringLiteral("labConfigPanel"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto* esterno = new QVBoxLayout(this);
    esterno->setContentsMargins(0, 0, 0, 0);
    auto* scorri = new QScrollArea;
    scorri->setWidgetResizable(true);
    scorri->setFrameShape(QFrame::NoFrame);
    auto* contenuto = new QWidget;
    contenuto->setObjectName(QStringLiteral("labConfigPanel"));
    scorri->setWidget(contenuto);
    esterno->addWidget(scorri);
    auto* layout = new QVBoxLayout(contenuto);

    auto* titolo = new QLabel(QStringLiteral("Statistiche"));
    titolo->setObjectName(QStringLiteral("labConfigTitolo"));
    QFont f = titolo->font();
    f.setPointSize(14);
    f.setBold(true);
    titolo->setFont(f);
    layout->addWidget(titolo);
    auto* nota = new QLabel(QStringLiteral(
        "Giocate liquidate nel periodo, per giorno di liquidazione (come il «Realizzato» del "
        "Registro). Aperte e in gioco: tutte, qualunque data."));
    nota->setWordWrap(true);
    layout->addWidget(nota);
    periodo_ = new CampiPeriodo;
    connect(periodo_, &CampiPeriodo::cambiato, this, [this] { ricarica(); });
    layout->addWidget(periodo_);
    layout->addWidget(costruisci_cifre());

    auto* grafici = new QHBoxLayout;
    grafico_mesi_ = new GraficoBarre(QStringLiteral("P&L per mese"));
    grafico_book_ = new GraficoBarre(QStringLiteral("P&L per bookmaker"));
    grafici->addWidget(grafico_mesi_, 1);
    grafici->addWidget(grafico_book_, 1);
    layout->addLayout(grafici);

    schede_ = new QTabWidget;
    for (const auto& scheda : SCHEDE) {
        auto* modello =
            new ModelloVociStatistiche(QLatin1String(scheda[0]) == QLatin1String("Bookmaker")
                                           ? ModelloVociStatistiche::Tipo::bookmaker
                                           : ModelloVociStatistiche::Tipo::altro,
                                       this);
        auto* tabella = new QTableView;
        tabella->setModel(modello);
        tabella->setSelectionBehavior(QAbstractItemView::SelectRows);
        tabella->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tabella->setAlternatingRowColors(true);
        tabella->verticalHeader()->hide();
        tabella->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        tabella->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        tabella->setMinimumHeight(180);
        schede_->addTab(tabella, QString::fromUtf8(scheda[0]));
        modelli_[QString::fromUtf8(scheda[0])] = modello;
    }
    layout->addWidget(schede_, 1);
}

QWidget* PannelloStatistiche::costruisci_cifre() {
    auto* riquadro = new QWidget;
    auto* griglia = new QGridLayout(riquadro);
    griglia->setContentsMargins(0, 4, 0, 4);
    griglia->setHorizontalSpacing(10);
    griglia->setVerticalSpacing(8);
    int i = 0;
    for (const char* didascalia : CIFRE) {
        auto* scheda = new QFrame;
        scheda->setObjectName(QStringLiteral("labStatScheda"));
        scheda->setFrameShape(QFrame::StyledPanel);
        auto* colonna = new QVBoxLayout(scheda);
        colonna->setContentsMargins(10, 6, 10, 6);
        auto* nome = new QLabel(QString::fromUtf8(didascalia));
        QFont piccolo = nome->font();
        piccolo.setPointSize(9);
        nome->setFont(piccolo);
        auto* valore = new QLabel(QStringLiteral("—"));
        valore->setObjectName(QStringLiteral("labStatValore"));
        QFont grande = valore->font();
        grande.setPointSize(13);
        grande.setBold(true);
        valore->setFont(grande);
        valore->setTextInteractionFlags(Qt::TextSelectableByMouse);
        colonna->addWidget(nome);
        colonna->addWidget(valore);
        griglia->addWidget(scheda, i / 5, i % 5);
        valori_[QString::fromUtf8(didascalia)] = valore;
        ++i;
    }
    return riquadro;
}

void PannelloStatistiche::ricarica(nlohmann::ordered_json& config) {
    config_ = &config;
    ricarica();
}

void PannelloStatistiche::ricarica() {
    const auto documento = archivio_.carica_condivisa();
    const Documento j = json_statistiche(
        statistiche_periodo(*documento, periodo_->inizio(), periodo_->fine()), *documento);
    tema_ = testo_campo(*config_, "tema_ui", "notte");
    mostra_cifre(j, tema_);
    grafico_mesi_->mostra(barre(j["per_mese"], false), tema_);
    grafico_book_->mostra(barre(j["per_bookmaker"], true), tema_);
    for (const auto& scheda : SCHEDE) {
        modelli_.at(QString::fromUtf8(scheda[0]))->imposta(j[scheda[1]], tema_);
    }
}

void PannelloStatistiche::mostra_cifre(const Documento& j, const std::string& tema) {
    const ColoriRegistro& colori = _colori_registro(tema);
    valori_.at(QStringLiteral("Sessioni liquidate"))
        ->setText(QString::number(j["sessioni_liquidate"].get<int>()));
    valori_.at(QStringLiteral("Volume"))->setText(euro(j["volume"]));
    QLabel* pnl = valori_.at(QStringLiteral("P&L realizzato"));
    pnl->setText(euro(j["pnl"], true));
    pnl->setStyleSheet(q("color:" + colore_pnl(j["pnl"].get<double>(), colori) + ";"));
    valori_.at(QStringLiteral("Yield"))->setText(percento(j["yield_pct"]));
    valori_.at(QStringLiteral("Quota media"))
        ->setText(j["quota_media"].is_number()
                      ? q(testo_quota_fissa(j["quota_media"].get<double>(), 3))
                      : QStringLiteral("—"));
    QLabel* atteso = valori_.at(QStringLiteral("Profitto atteso"));
    atteso->setText(euro(j["profitto_atteso"], true));
    const int senza = j["sessioni_senza_atteso"].get<int>();
    atteso->setToolTip(
        QStringLiteral("Il profitto garantito delle puntate piazzate alle quote dell'alert, "
                       "accanto al realizzato.%1")
            .arg(senza > 0
                     ? QStringLiteral("\n%1 giocate senza quota alert non sono contate.").arg(senza)
                     : QString()));
    QLabel* clv = valori_.at(QStringLiteral("CLV medio"));
    clv->setText(percento(j["clv_pct"]));
    clv->setToolTip(QStringLiteral(
        "Media di quota presa / ultima quota vista prima dell'inizio − 1: sopra zero hai battuto "
        "il mercato."));
    valori_.at(QStringLiteral("Sessioni aperte"))->setText(QString::number(j["aperte"].get<int>()));
    valori_.at(QStringLiteral("In gioco"))->setText(euro(j["in_gioco"]));
}

QLabel* PannelloStatistiche::valore(const QString& didascalia) const {
    const auto it = valori_.find(didascalia);
    return it == valori_.end() ? nullptr : it->second;
}

ModelloVociStatistiche* PannelloStatistiche::modello(const QString& scheda) const {
    const auto it = modelli_.find(scheda);
    return it == modelli_.end() ? nullptr : it->second;
}

void PannelloStatistiche::changeEvent(QEvent* evento) {
    QWidget::changeEvent(evento);
    segui_tema_.evento(*evento);
}

} // namespace quillmere::portfolio
