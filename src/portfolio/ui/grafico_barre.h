#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include <QString>
#include <QWidget>

class QChartView;

namespace quillmere::portfolio {

// Bars of P&L in euro by category (month, bookmaker), gains and losses in their colours, on a
// round axis with zero inside.
class GraficoBarre final : public QWidget {
    Q_OBJECT
public:
    explicit GraficoBarre(const QString& titolo, QWidget* parent = nullptr);

    void mostra(const std::vector<std::pair<QString, double>>& valori, std::string_view tema);

    // The categories and values drawn.
    const std::vector<std::pair<QString, double>>& valori() const { return valori_; }
    QChartView* vista() const { return vista_; }

private:
    QString titolo_;
    QChartView* vista_;
    std::vector<std::pair<QString, double>> valori_;
};

} // namespace quillmere::portfolio
