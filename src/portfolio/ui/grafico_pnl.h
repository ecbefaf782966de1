#pragma once

#include "portfolio/registro/serie_pnl.h"

#include <string_view>
#include <vector>

#include <QWidget>

class QCategoryAxis;
class QChartView;
class QLineSeries;

namespace quillmere::portfolio {

// Round steps for an axis over [minimo, massimo] with about `tacche` intervals: 1, 2 or 5 times
// a power of ten; the bounds widened to whole steps, zero always inside.
struct AsseTondo {
    double minimo = 0.0;
    double massimo = 0.0;
    double passo = 1.0;
};
AsseTondo asse_tondo(double minimo, double massimo, int tacche = 4);

// A vertical axis in euro over those round steps, each tick labelled with its amount and "€"
// (a value axis prints its format in Latin-1 and cannot show the sign).
QCategoryAxis* asse_euro(const AsseTondo& tondo);

// Cumulative realised P&L of the period on a time axis, one point per settlement, with the zero
// line marked; hidden when nothing was settled.
class GraficoPnl final : public QWidget {
    Q_OBJECT
public:
    explicit GraficoPnl(QWidget* parent = nullptr);

    void mostra(const std::vector<PuntoPnl>& serie, std::string_view tema);
    // Folded, the chart stays hidden and leaves its height to the table below it.
    void piega(bool piegato);
    bool piegato() const { return piegato_; }

    // The points drawn: x as milliseconds since the epoch, y in euro.
    QList<QPointF> punti() const;
    QChartView* vista() const { return vista_; }

private:
    QChartView* vista_;
    QLineSeries* serie_;
    QLineSeries* zero_;
    bool piegato_ = false;
    bool con_punti_ = false;
};

} // namespace quillmere::portfolio
