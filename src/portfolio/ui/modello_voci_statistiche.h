#pragma once

#include "portfolio/documento.h"

#include <string>
#include <vector>

#include <QAbstractTableModel>

namespace quillmere::portfolio {

// One breakdown of the statistics (by bookmaker, sport, market or month) as a table: the key
// (a bookmaker by its name), sessions, turnover, P&L and yield; for bookmakers also the free
// balance now and the closing-line value. Cells are worked out when the view asks.
class ModelloVociStatistiche final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Tipo { bookmaker, altro };

    ModelloVociStatistiche(Tipo tipo, QObject* parent = nullptr);

    // `voci`: the group of `json_statistiche` (key to {sessioni, volume, pnl, ...}).
    void imposta(const Documento& voci, std::string tema);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& indice, int ruolo) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento, int ruolo) const override;

private:
    Tipo tipo_;
    std::vector<std::pair<std::string, Documento>> righe_;
    std::string tema_;
};

} // namespace quillmere::portfolio
