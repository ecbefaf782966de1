#include "board/ui/filtro_tabellone.h"

#include "board/ui/celle_tabellone.h"
#include "board/ui/colonne.h"

namespace quillmere::board {

namespace {

// Numbers compare as numbers, texts as texts; a number sorts before a text.
bool minore(const QVariant& a, const QVariant& b) {
    const bool na = a.typeId() == QMetaType::Double || a.typeId() == QMetaType::Int;
    const bool nb = b.typeId() == QMetaType::Double || b.typeId() == QMetaType::Int;
    if (na && nb) {
        return a.toDouble() < b.toDouble();
    }
    if (na != nb) {
        return na;
    }
    return a.toString() < b.toString();
}

constexpr int ALTERNA_ORDINAMENTO = Qt::UserRole + 100;

bool colonna_di_stake(std::optional<int> colonna) {
    return colonna == COL_PROFITTO || colonna == COL_PUNTATA;
}

} // namespace

FiltroTabellone::FiltroTabellone(const ModelloTabellone& modello, const StatoTabellone& stato,
                                 QObject* parent)
    : QSortFilterProxyModel(parent)
    , modello_(modello)
    , stato_(stato) {
    setDynamicSortFilter(true);
    // The proxy is always sorted by its first column: the comparison below decides the real
    // column and the direction, so that sub-rows never follow a descending sort.
    setSourceModel(const_cast<ModelloTabellone*>(&modello));
    sort(0, Qt::AscendingOrder);
}

void FiltroTabellone::ordina(std::optional<int> colonna, Qt::SortOrder ordine) {
    colonna_ = colonna;
    ordine_ = ordine;
    if (colonna_di_stake(colonna_)) {
        stato_.completa_ricerche();
    }
    // Sorted again in place: invalidating would drop the proxy's mappings under the indexes the
    // tree holds until its next layout. The comparison ignores the sort role, whose change is
    // only what makes the proxy sort again.
    setSortRole(sortRole() == ALTERNA_ORDINAMENTO ? ALTERNA_ORDINAMENTO + 1 : ALTERNA_ORDINAMENTO);
}

bool FiltroTabellone::filterAcceptsRow(int source_row, const QModelIndex& source_parent) const {
    if (source_parent.isValid()) {
        return true;
    }
    const RigaTabellone* r = modello_.riga_di(modello_.index(source_row, 0));
    return r != nullptr && r->visibile;
}

bool FiltroTabellone::lessThan(const QModelIndex& sinistra, const QModelIndex& destra) const {
    if (sinistra.parent().isValid() || destra.parent().isValid()) {
        return minore(sinistra.data(_RUOLO_ORDINE_INSERIMENTO),
                      destra.data(_RUOLO_ORDINE_INSERIMENTO));
    }
    const RigaTabellone* a = modello_.riga_di(sinistra);
    const RigaTabellone* b = modello_.riga_di(destra);
    if (a == nullptr || b == nullptr) {
        return false;
    }
    return prima(*a, *b);
}

bool FiltroTabellone::prima(const RigaTabellone& a, const RigaTabellone& b) const {
    // Newest on top until a column is clicked; equal values keep that order too.
    if (!colonna_) {
        return a.numero > b.numero;
    }
    if (colonna_di_stake(colonna_)) {
        // A stake column reads the best stakes, searched now where they still wait.
        if (a.ricerca_in_attesa) {
            stato_.riga(a.chiave);
        }
        if (b.ricerca_in_attesa) {
            stato_.riga(b.chiave);
        }
    }
    const QVariant va = valore_ordinamento(a, *colonna_);
    const QVariant vb = valore_ordinamento(b, *colonna_);
    QVariant x = va;
    QVariant y = vb;
    // The displayed text is never compared; without a value the first-seen time decides.
    if (!va.isValid() || !vb.isValid()) {
        x = a.primo_avvistamento;
        y = b.primo_avvistamento;
    }
    const bool discendente = ordine_ == Qt::DescendingOrder;
    if (minore(x, y)) {
        return !discendente;
    }
    if (minore(y, x)) {
        return discendente;
    }
    return a.numero > b.numero;
}

} // namespace quillmere::board
