#include "portfolio/ui/grafico_barre.h"

#include "portfolio/registro/testi_registro.h"
#include "portfolio/ui/grafico_pnl.h"

#include <algorithm>

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QStackedBarSeries>
#include <QVBoxLayout>

namespace quillmere::portfolio {

GraficoBarre::GraficoBarre(const QString& titolo, QWidget* parent)
    : QWidget(parent)
    , titolo_(titolo)
    , vista_(new QChartView) {
    vista_->setRenderHint(QPainter::Antialiasing);
    vista_->setMinimumHeight(220);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(vista_);
}

void GraficoBarre::mostra(const std::vector<std::pair<QString, double>>& valori,
                          std::string_view tema) {
    valori_ = valori;
    const ColoriRegistro& colori = _colori_registro(tema);
    auto colore = [&](const char* chiave) {
        return QColor(QString::fromStdString(colori.at(chiave)));
    };
    auto* chart = new QChart;
    chart->setTitle(titolo_);
    chart->setTitleBrush(colore("testo"));
    chart->legend()->hide();
    chart->setMargins(QMargins(6, 4, 12, 4));
    chart->setBackgroundRoundness(6);
    chart->setBackgroundBrush(tema == "notte" ? QColor(0x0F, 0x17, 0x2A) : QColor(Qt::white));
    // Two stacked sets, one per sign, so that each bar takes the colour of its sign.
    auto* guadagni = new QBarSet(QStringLiteral("Guadagno"));
    auto* perdite = new QBarSet(QStringLiteral("Perdita"));
    guadagni->setColor(colore("pnl_pos"));
    perdite->setColor(colore("pnl_neg"));
    guadagni->setBorderColor(Qt::transparent);
    perdite->setBorderColor(Qt::transparent);
    QStringList categorie;
    double minimo = 0.0;
    double massimo = 0.0;
    for (const auto& [nome, v] : valori) {
        categorie << nome;
        *guadagni << std::max(v, 0.0);
        *perdite << std::min(v, 0.0);
        minimo = std::min(minimo, v);
        massimo = std::max(massimo, v);
    }
    auto* serie = new QStackedBarSeries;
    serie->append(guadagni);
    serie->append(perdite);
    serie->setBarWidth(0.7);
    chart->addSeries(serie);
    auto* asse_x = new QBarCategoryAxis;
    asse_x->append(categorie);
    QCategoryAxis* asse_y = asse_euro(asse_tondo(minimo, massimo));
    chart->addAxis(asse_x, Qt::AlignBottom);
    chart->addAxis(asse_y, Qt::AlignLeft);
    serie->attachAxis(asse_x);
    serie->attachAxis(asse_y);
    for (QAbstractAxis* asse : chart->axes()) {
        asse->setLabelsColor(colore("testo"));
        asse->setGridLineColor(colore("muted").darker(tema == "notte" ? 200 : 80));
    }
    QChart* vecchio = vista_->chart();
    vista_->setChart(chart);
    delete vecchio;
}

} // namespace quillmere::portfolio
