#pragma once

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QColor>
#include <QString>
#include <QTreeWidgetItem>
#include <QVariant>

namespace quillmere::board {

// The item of every board row. Sub-rows keep their building order whatever the sort;
// surebet rows compare raw sort values, never the displayed text.
class _RigaAlbero final : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& altro) const override;
    QVariant data(int column, int role) const override;

    // Values every budget change rewrites, kept beside the item's own role lists: writing one
    // role there copies every role of its column.
    // On a surebet row, by leg: what its leg and alternative sub-rows tell as their stake
    // (column 0, _RUOLO_STAKE_GAMBA); one write per row instead of one per sub-row.
    std::vector<double> stake_gambe;
    std::optional<double> ordinamento_profitto; // profit column, _RUOLO_VALORE_ORDINAMENTO
    std::optional<double> ordinamento_puntata;  // stake column, _RUOLO_VALORE_ORDINAMENTO

    // What the row refresh last wrote into each cell: a refresh compares against this
    // instead of reading the item back, which is what makes refreshing every row cheap.
    struct CellaScritta {
        bool valida = false;
        QString testo;
        QString tooltip;
        QColor colore;
        bool grassetto = false;
        qint64 icona = 0;
        QColor sfondo;
    };
    std::array<CellaScritta, 10> celle_scritte;
    std::vector<std::pair<int, QVariant>> dati_scritti; // (column << 16 | role, value)
    // Known to be expanded in its tree since the last collapse: asking the view costs a lookup.
    bool espansa = false;

    // The price age of a sub-row, or the oldest leg's age as the surebet row's tooltip, in the
    // "Trovata" column. Kept beside the roles so that a row refresh neither clears nor pays
    // for them; true when something changed (the caller tells the view).
    bool imposta_eta(const QString& testo, const QColor& colore);
    bool imposta_tooltip_eta(const QString& tooltip);
    const QString& eta() const { return eta_; }
    const QString& tooltip_eta() const { return tooltip_eta_; }
    // The soft background of a surebet row that has just appeared; invalid for none.
    bool imposta_evidenza(const QColor& colore);

    // On a surebet row: the cells a board refresh left to write (and the search for its best
    // stakes), done the first time anyone reads a cell or a stake value of the row or of its
    // sub-rows, so that a refresh of the whole board works out only the rows that are looked
    // at. The other sort values and custom roles never wait; the stake columns' sort values
    // (the members above) are read directly only once the board has done every waiting row.
    mutable std::function<void()> celle_in_attesa;
    void scrivi_celle_in_attesa() const;

private:
    // The stake of this leg or alternative sub-row, from its surebet row.
    std::optional<double> stake_sottoriga() const;

    QString eta_;
    QColor colore_eta_;
    QString tooltip_eta_;
    QColor evidenza_;
};

} // namespace quillmere::board
