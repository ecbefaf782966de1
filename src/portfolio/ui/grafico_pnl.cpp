/*
 * Draws the running profit and loss as a line over days, with a dashed zero line across the same
 * span. The constructor builds the chart, series and axes once and leaves the widget hidden. Each
 * later call to mostra clears both series, refills them, recolours for the theme, refits the axes
 * and shows the widget, or hides it when there are no points. The points must come in ascending
 * day order, because the first and last ones set the time range.
 */
#include "portfolio/ui/grafico_pnl.h"

#include "portfolio/registro/testi_registro.h"

#include <algorithm>

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>

namespace quillmere::portfolio {

namespace {

QColor colore(const ColoriRegistro& colori, const char* chiave) {
    return QColor(QString::fromStdString(colori.at(chiave)));
}

// Places a day at its local midnight, so curve points, zero line and axis range share one time
// scale.
qreal ms(const QDate& giorno) {
    return static_cast<qreal>(giorno.startOfDay().toMSecsSinceEpoch());
}

} // namespace

GraficoPnl::GraficoPnl(QWidget* parent)
    : QWidget(parent)
    , vista_(new QChartView)
    , serie_(new QLineSeries)
    , zero_(new QLineSeries) {
    setObjectName(QStringLiteral("labGraficoPnl"));
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(6);
    chart->addSeries(zero_);
    chart->addSeries(serie_);
    auto* asse_x = new QDateTimeAxis;
    asse_x->setFormat(QStringLiteral("dd/MM"));
    auto* asse_y = new QValueAxis;
    asse_y->setLabelFormat(QStringLiteral("%.0f"));
    asse_y->setTickCount(5);
    chart->addAxis(asse_x, Qt::AlignBottom);
    chart->addAxis(asse_y, Qt::AlignLeft);
    // Series and axes must already belong to the chart here: attachAxis works only between members
    // of the same chart.
    for (QLineSeries* s : {serie_, zero_}) {
        s->attachAxis(asse_x);
        s->attachAxis(asse_y);
    }
    vista_->setChart(chart);
    vista_->setRenderHint(QPainter::Antialiasing);
    vista_->setMinimumHeight(150);
    vista_->setMaximumHeight(170);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(vista_);
    hide();
}

void GraficoPnl::mostra(const std::vector<PuntoPnl>& serie, std::string_view tema) {
    serie_->clear();
    zero_->clear();
    if (serie.empty()) {
        hide();
        return;
    }
    const ColoriRegistro& colori = _colori_registro(tema);
    // Starting both extremes at 0 keeps the zero line in view even when the values are all gains
    // or all losses.
    qreal minimo = 0.0;
    qreal massimo = 0.0;
    // The curve starts from zero the day before the first settlement.
    serie_->append(ms(serie.front().giorno.addDays(-1)), 0.0);
    for (const PuntoPnl& p : serie) {
        serie_->append(ms(p.giorno), p.cumulato);
        minimo = std::min<qreal>(minimo, p.cumulato);
        massimo = std::max<qreal>(massimo, p.cumulato);
    }
    const qreal inizio = ms(serie.front().giorno.addDays(-1));
    const qreal fine = ms(serie.back().giorno);
    zero_->append(inizio, 0.0);
    zero_->append(fine, 0.0);
    // The last cumulative value colours the whole curve, whatever its sign was earlier in the
    // period.
    const double ultimo = serie.back().cumulato;
    serie_->setPen(QPen(QColor(QString::fromStdString(colore_pnl(ultimo, colori))), 2));
    serie_->setPointsVisible(true);
    zero_->setPen(QPen(colore(colori, "muted"), 1, Qt::DashLine));
    QChart* chart = vista_->chart();
    chart->setBackgroundBrush(tema == "notte" ? QColor(0x0F, 0x17, 0x2A) : QColor(Qt::white));
    const QColor testo = colore(colori, "testo");
    for (QAbstractAxis* asse : chart->axes()) {
        asse->setLabelsColor(testo);
        // A darker() factor above 100 darkens and one below 100 lightens, so the grid recedes
        // against either background.
        asse->setGridLineColor(colore(colori, "muted").darker(tema == "notte" ? 200 : 80));
    }
    // One tick a day, at most eight.
    auto* asse_x = static_cast<QDateTimeAxis*>(chart->axes(Qt::Horizontal).first());
    // Counting from the day before, settlements on the 1st and the 3rd span 3 days and get 4
    // ticks.
    const qint64 giorni = serie.front().giorno.addDays(-1).daysTo(serie.back().giorno);
    asse_x->setTickCount(static_cast<int>(std::min<qint64>(8, giorni + 1)));
    asse_x->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(inizio)),
                     QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(fine)));
    // With extremes -20 and 80 the margin is 10 and the axis runs from -30 to 90; the floor of 1
    // keeps the range from collapsing when all values are 0.
    const qreal margine = std::max<qreal>(1.0, (massimo - minimo) * 0.1);
    chart->axes(Qt::Vertical).first()->setRange(minimo - margine, massimo + margine);
    show();
}

QList<QPointF> GraficoPnl::punti() const {
    return serie_->points();
}

} // namespace quillmere::portfolio
