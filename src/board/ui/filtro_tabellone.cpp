#include "board/ui/filtro_tabellone.h"

#include "board/rendimento_annuo.h"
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
    return colonna == COL_PROFITTO || colonna == COL_PUNTATA || colonna == ORDINE_RENDIMENTO_ANNUO;
}

} // namespace

FiltroTabellone::FiltroTabellone(const ModelloTabellone& modello, const StatoTabellone& stato,
                                 QObject* parent)
    : QSortFilterProxyModel(parent)
    , modello_(modello)
    , stato_(stato) {
    setDynamicSortFilter(true);
    // The proxy is always sorted by the hidden risk column, which the model tells changed only
    // when a row's sort value did: the comparison below decides the real column and the
    // direction, so that sub-rows never follow a descending sort.
    setSourceModel(const_cast<ModelloTabellone*>(&modello));
    sort(COL_RISCHIO, Qt::AscendingOrder);
}

void FiltroTabellone::ordina(std::optional<int> colonna, Qt::SortOrder ordine) {
    colonna_ = colonna;
    ordine_ = ordine;
    // One clock for every comparison of the sort, so the order stays consistent.
    adesso_ = stato_.adesso();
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
    // Sub-rows stand in the model in the order they were built.
    if (sinistra.internalId() != 0 || destra.internalId() != 0) {
        return sinistra.row() < destra.row();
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
    const auto numerico = [c = *colonna_,
                           adesso = adesso_](const RigaTabellone& r) -> std::optional<double> {
        if (c == COL_TROVATA) {
            return r.primo_avvistamento;
        }
        if (c == COL_DATA_EVENTO) {
            return r.inizio_epoca ? r.inizio_epoca : std::optional<double>(r.primo_avvistamento);
        }
        if (r.risultato && c == COL_PROFITTO) {
            return r.risultato->stake.profitto_reale_pct;
        }
        if (r.risultato && c == ORDINE_RENDIMENTO_ANNUO) {
            return rendimento_annuo_pct(r.risultato->stake.profitto_reale_pct, r.inizio_epoca,
                                        adesso);
        }
        if (r.risultato && c == COL_PUNTATA) {
            return r.risultato->stake.budget_reale;
        }
        return std::nullopt;
    };
    const bool discendente = ordine_ == Qt::DescendingOrder;
    // Numbers compare without building a value for each comparison.
    const auto na = numerico(a);
    const auto nb = numerico(b);
    if (na && nb &&
        (*colonna_ != COL_DATA_EVENTO || (a.inizio_epoca && b.inizio_epoca) ||
         (!a.inizio_epoca && !b.inizio_epoca))) {
        if (*na != *nb) {
            return (*na < *nb) != discendente;
        }
        return a.numero > b.numero;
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
    if (minore(x, y)) {
        return !discendente;
    }
    if (minore(y, x)) {
        return discendente;
    }
    return a.numero > b.numero;
}

} // namespace quillmere::board
