#pragma once

#include "portfolio/registro/serie_pnl.h"

#include <string_view>
#include <vector>

#include <QWidget>

class QChartView;
class QLineSeries;

namespace quillmere::portfolio {

// Cumulative realised P&L of the period by settlement day, with a zero line; hidden when
// nothing was settled.
class GraficoPnl final : public QWidget {
    Q_OBJECT
public:
    explicit GraficoPnl(QWidget* parent = nullptr);

    void mostra(const std::vector<PuntoPnl>& serie, std::string_view tema);

    // The points drawn, the zero start first: x as milliseconds since the epoch, y in euro.
    QList<QPointF> punti() const;

private:
    QChartView* vista_;
    QLineSeries* serie_;
    QLineSeries* zero_;
};

} // namespace quillmere::portfolio
