#include "portfolio/ui/grafico_pnl.h"

#include "base/testi_importi.h"
#include "portfolio/registro/testi_registro.h"

#include <algorithm>
#include <cmath>

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QVBoxLayout>

namespace quillmere::portfolio {

namespace {

QColor colore(const ColoriRegistro& colori, const char* chiave) {
    return QColor(QString::fromStdString(colori.at(chiave)));
}

} // namespace

AsseTondo asse_tondo(double minimo, double massimo, int tacche) {
    minimo = std::min(minimo, 0.0);
    massimo = std::max(massimo, 0.0);
    const double ampiezza = std::max(massimo - minimo, 1.0);
    const double grezzo = ampiezza / std::max(tacche, 1);
    const double potenza = std::pow(10.0, std::floor(std::log10(grezzo)));
    double passo = potenza * 10.0;
    for (const double m : {1.0, 2.0, 5.0}) {
        if (grezzo <= m * potenza) {
            passo = m * potenza;
            break;
        }
    }
    AsseTondo r;
    r.passo = passo;
    r.minimo = std::floor(minimo / passo) * passo;
    r.massimo = std::ceil(massimo / passo) * passo;
    // A curve touching a bound would be drawn on the frame.
    if (r.massimo - massimo < passo * 0.05 && massimo > 0) {
        r.massimo += passo;
    }
    if (minimo - r.minimo < passo * 0.05 && minimo < 0) {
        r.minimo -= passo;
    }
    return r;
}

QCategoryAxis* asse_euro(const AsseTondo& tondo) {
    auto* asse = new QCategoryAxis;
    asse->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    asse->setRange(tondo.minimo, tondo.massimo);
    asse->setStartValue(tondo.minimo);
    const int decimali = tondo.passo >= 1.0 ? 0 : 2;
    const int passi = static_cast<int>(std::lround((tondo.massimo - tondo.minimo) / tondo.passo));
    for (int i = 0; i <= passi; ++i) {
        // Whole steps from the bottom: no drift from adding the step again and again.
        const double v = tondo.minimo + i * tondo.passo;
        asse->append(QString::fromStdString(testo_euro(v, decimali)), v);
    }
    return asse;
}

GraficoPnl::GraficoPnl(QWidget* parent)
    : QWidget(parent)
    , vista_(new QChartView)
    , serie_(new QLineSeries)
    , zero_(new QLineSeries) {
    setObjectName(QStringLiteral("labGraficoPnl"));
    auto* chart = new QChart;
    chart->legend()->hide();
    // Room on the right for the last date label.
    chart->setMargins(QMargins(6, 6, 30, 4));
    chart->setBackgroundRoundness(6);
    chart->addSeries(zero_);
    chart->addSeries(serie_);
    auto* asse_x = new QDateTimeAxis;
    chart->addAxis(asse_x, Qt::AlignBottom);
    for (QLineSeries* s : {serie_, zero_}) {
        s->attachAxis(asse_x);
    }
    vista_->setChart(chart);
    vista_->setRenderHint(QPainter::Antialiasing);
    vista_->setMinimumHeight(180);
    vista_->setMaximumHeight(210);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(vista_);
    hide();
}

void GraficoPnl::mostra(const std::vector<PuntoPnl>& serie, std::string_view tema) {
    serie_->clear();
    zero_->clear();
    con_punti_ = !serie.empty();
    if (serie.empty()) {
        hide();
        return;
    }
    const ColoriRegistro& colori = _colori_registro(tema);
    double minimo = 0.0;
    double massimo = 0.0;
    for (const PuntoPnl& p : serie) {
        serie_->append(static_cast<qreal>(p.quando.toMSecsSinceEpoch()), p.cumulato);
        minimo = std::min(minimo, p.cumulato);
        massimo = std::max(massimo, p.cumulato);
    }
    // A little time on both sides, so that the first and last points sit inside the frame.
    const qint64 primo = serie.front().quando.toMSecsSinceEpoch();
    const qint64 ultimo = serie.back().quando.toMSecsSinceEpoch();
    const qint64 margine = std::max<qint64>((ultimo - primo) / 20, 3600 * 1000);
    const qint64 inizio = primo - margine;
    const qint64 fine = ultimo + margine;
    zero_->append(static_cast<qreal>(inizio), 0.0);
    zero_->append(static_cast<qreal>(fine), 0.0);
    serie_->setPen(
        QPen(QColor(QString::fromStdString(colore_pnl(serie.back().cumulato, colori))), 2));
    serie_->setPointsVisible(true);
    zero_->setPen(QPen(colore(colori, "testo"), 1.5, Qt::DashLine));
    QChart* chart = vista_->chart();
    chart->setBackgroundBrush(tema == "notte" ? QColor(0x0F, 0x17, 0x2A) : QColor(Qt::white));
    // The euro axis is made again for the new steps.
    for (QAbstractAxis* vecchio : chart->axes(Qt::Vertical)) {
        chart->removeAxis(vecchio);
        delete vecchio;
    }
    QCategoryAxis* asse_y = asse_euro(asse_tondo(minimo, massimo));
    chart->addAxis(asse_y, Qt::AlignLeft);
    serie_->attachAxis(asse_y);
    zero_->attachAxis(asse_y);
    const QColor testo = colore(colori, "testo");
    for (QAbstractAxis* asse : chart->axes()) {
        asse->setLabelsColor(testo);
        asse->setGridLineColor(colore(colori, "muted").darker(tema == "notte" ? 200 : 80));
    }
    auto* asse_x = static_cast<QDateTimeAxis*>(chart->axes(Qt::Horizontal).first());
    const bool breve = fine - inizio < qint64(3) * 24 * 3600 * 1000;
    asse_x->setFormat(breve ? QStringLiteral("dd/MM HH:mm") : QStringLiteral("dd/MM"));
    asse_x->setTickCount(5);
    asse_x->setRange(QDateTime::fromMSecsSinceEpoch(inizio), QDateTime::fromMSecsSinceEpoch(fine));
    setVisible(!piegato_);
}

void GraficoPnl::piega(bool piegato) {
    piegato_ = piegato;
    setVisible(con_punti_ && !piegato_);
}

QList<QPointF> GraficoPnl::punti() const {
    return serie_->points();
}

} // namespace quillmere::portfolio
