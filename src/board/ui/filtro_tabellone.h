#pragma once

#include "board/ui/modello_tabellone.h"

#include <optional>

#include <QSortFilterProxyModel>

namespace quillmere::board {

// A sort with no column of its own: the profit over the days until the event is over.
inline constexpr int ORDINE_RENDIMENTO_ANNUO = 1000;

// What the board tree shows of its model: the surebet rows that are visible (filters, hidden by
// hand, every leg dropped), newest on top, or in the order of the column last clicked. Leg and
// alternative rows keep their building order whatever the sort.
class FiltroTabellone final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    FiltroTabellone(const ModelloTabellone& modello, const StatoTabellone& stato,
                    QObject* parent = nullptr);

    // Sorts by a column in that direction; nothing goes back to arrival order.
    void ordina(std::optional<int> colonna, Qt::SortOrder ordine);
    std::optional<int> colonna() const { return colonna_; }
    Qt::SortOrder ordine() const { return ordine_; }

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;
    bool lessThan(const QModelIndex& sinistra, const QModelIndex& destra) const override;

private:
    bool prima(const RigaTabellone& a, const RigaTabellone& b) const;

    const ModelloTabellone& modello_;
    const StatoTabellone& stato_;
    std::optional<int> colonna_;
    Qt::SortOrder ordine_ = Qt::AscendingOrder;
    double adesso_ = 0.0;
};

} // namespace quillmere::board
