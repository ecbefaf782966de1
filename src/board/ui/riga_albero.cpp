/*
 * Lets a tree row answer from its own members the values that change often: age, highlight, stakes
 * and two sort values take the place of the roles stored in the item. Reading a displayed cell or
 * a stake value first runs the work left waiting on the surebet row, so whoever reads through
 * `data()` gets finished values. Surebet rows compare by raw sort values and sub-rows by building
 * order. The comparison reads the stake members directly, so waiting rows must be completed before
 * a sort by a stake column.
 */
#include "board/ui/riga_albero.h"

#include "board/ui/colonne.h"

#include <QBrush>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace quillmere::board {

namespace {

// Numbers compare as numbers, texts as texts; a number sorts before a text.
bool minore(const QVariant& a, const QVariant& b) {
    const bool na = a.typeId() == QMetaType::Double || a.typeId() == QMetaType::LongLong ||
                    a.typeId() == QMetaType::Int;
    const bool nb = b.typeId() == QMetaType::Double || b.typeId() == QMetaType::LongLong ||
                    b.typeId() == QMetaType::Int;
    if (na && nb) {
        return a.toDouble() < b.toDouble();
    }
    if (na != nb) {
        return na;
    }
    return a.toString() < b.toString();
}

} // namespace

void _RigaAlbero::scrivi_celle_in_attesa() const {
    const QTreeWidgetItem* cima = this;
    while (cima->parent() != nullptr) {
        cima = cima->parent();
    }
    const auto* riga = dynamic_cast<const _RigaAlbero*>(cima);
    if (riga == nullptr || !riga->celle_in_attesa) {
        return;
    }
    // Taken out and cleared before it runs: the writer may read cells through `data()`, which
    // would otherwise start the same work again.
    std::function<void()> scrivi = std::move(riga->celle_in_attesa);
    riga->celle_in_attesa = nullptr;
    // Whoever reads gets the value now; the view is painting or about to.
    const QTreeWidget* albero = riga->treeWidget();
    // A row outside any tree has no model to silence; `QSignalBlocker` accepts null.
    const QSignalBlocker blocco(albero != nullptr ? albero->model() : nullptr);
    scrivi();
}

QVariant _RigaAlbero::data(int column, int role) const {
    // The stake values wait with the cells; the other sort values never do.
    const bool stake =
        role == _RUOLO_STAKE_GAMBA ||
        (role == _RUOLO_VALORE_ORDINAMENTO && (column == COL_PROFITTO || column == COL_PUNTATA));
    // Roles below `Qt::UserRole` are the ones the view paints with; reading another custom role
    // leaves the work waiting.
    if (role < Qt::UserRole || stake) {
        scrivi_celle_in_attesa();
    }
    if (role == _RUOLO_EVIDENZA) {
        return evidenza_.isValid() ? QVariant(evidenza_) : QVariant();
    }
    if (column == COL_TROVATA) {
        if (role == Qt::DisplayRole && !eta_.isEmpty()) {
            return eta_;
        }
        // The colour counts only together with an age text; otherwise the cell keeps its stored
        // colour.
        if (role == Qt::ForegroundRole && !eta_.isEmpty() && colore_eta_.isValid()) {
            return QBrush(colore_eta_);
        }
        if (role == Qt::ToolTipRole && !tooltip_eta_.isEmpty()) {
            return tooltip_eta_;
        }
    }
    if (role == _RUOLO_STAKE_GAMBA && column == 0) {
        if (const auto stake = stake_sottoriga()) {
            return *stake;
        }
    }
    if (role == _RUOLO_VALORE_ORDINAMENTO) {
        if (column == COL_PROFITTO && ordinamento_profitto) {
            return *ordinamento_profitto;
        }
        if (column == COL_PUNTATA && ordinamento_puntata) {
            return *ordinamento_puntata;
        }
    }
    return QTreeWidgetItem::data(column, role);
}

// A leg is a child of the surebet row and an alternative a child of its leg, so the climb is one
// or two steps. An alternative takes its leg's index: those under the second leg read
// `stake_gambe[1]`. A surebet row has no parent and gets nothing.
std::optional<double> _RigaAlbero::stake_sottoriga() const {
    const QTreeWidgetItem* gamba = this;
    const QTreeWidgetItem* cima = parent();
    if (cima != nullptr && cima->parent() != nullptr) {
        gamba = cima;
        cima = cima->parent();
    }
    const auto* riga = dynamic_cast<const _RigaAlbero*>(cima);
    if (riga == nullptr || cima->parent() != nullptr) {
        return std::nullopt;
    }
    const int indice = riga->indexOfChild(const_cast<QTreeWidgetItem*>(gamba));
    if (indice < 0 || static_cast<std::size_t>(indice) >= riga->stake_gambe.size()) {
        return std::nullopt;
    }
    return riga->stake_gambe[static_cast<std::size_t>(indice)];
}

bool _RigaAlbero::imposta_eta(const QString& testo, const QColor& colore) {
    if (testo == eta_ && colore == colore_eta_) {
        return false;
    }
    eta_ = testo;
    colore_eta_ = colore;
    return true;
}

bool _RigaAlbero::imposta_tooltip_eta(const QString& tooltip) {
    if (tooltip == tooltip_eta_) {
        return false;
    }
    tooltip_eta_ = tooltip;
    return true;
}

bool _RigaAlbero::imposta_evidenza(const QColor& colore) {
    if (colore == evidenza_) {
        return false;
    }
    evidenza_ = colore;
    return true;
}

bool _RigaAlbero::operator<(const QTreeWidgetItem& altro) const {
    if (parent() != nullptr || altro.parent() != nullptr) {
        // The tree reverses the comparison for a descending sort; sub-rows must not follow it.
        const QVariant mio_ordine = data(0, _RUOLO_ORDINE_INSERIMENTO);
        const QVariant suo_ordine = altro.data(0, _RUOLO_ORDINE_INSERIMENTO);
        const QTreeWidget* albero = treeWidget();
        const bool discendente =
            albero != nullptr && albero->header()->sortIndicatorOrder() == Qt::DescendingOrder;
        // For a descending sort the tree swaps the operands; swapping them once more cancels that,
        // so legs 0, 1, 2 stay in that order either way.
        return discendente ? minore(suo_ordine, mio_ordine) : minore(mio_ordine, suo_ordine);
    }
    const QTreeWidget* albero = treeWidget();
    const int colonna = albero != nullptr ? albero->sortColumn() : 0;
    // The stake columns hold plain numbers on both rows: a sort of thousands of rows compares
    // them without building a variant each time.
    if (const auto* suo = dynamic_cast<const _RigaAlbero*>(&altro)) {
        const auto numero = [colonna](const _RigaAlbero& r) {
            return colonna == COL_PROFITTO  ? r.ordinamento_profitto
                   : colonna == COL_PUNTATA ? r.ordinamento_puntata
                                            : std::nullopt;
        };
        const std::optional<double> a = numero(*this);
        const std::optional<double> b = numero(*suo);
        if (a && b) {
            return *a < *b;
        }
    }
    const QVariant mio = data(colonna, _RUOLO_VALORE_ORDINAMENTO);
    const QVariant suo = altro.data(colonna, _RUOLO_VALORE_ORDINAMENTO);
    // When either row lacks a sort value, both fall back to building order.
    if (!mio.isValid() || !suo.isValid()) {
        return minore(data(0, _RUOLO_ORDINE_INSERIMENTO), altro.data(0, _RUOLO_ORDINE_INSERIMENTO));
    }
    return minore(mio, suo);
}

} // namespace quillmere::board
