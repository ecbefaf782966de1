#include "board/ui/modello_tabellone.h"

#include "board/ui/colonne.h"

#include <algorithm>

#include <QBrush>
#include <QFont>

namespace quillmere::board {

namespace {

// An index's internal id: 0 on a surebet row; on a leg row its row's number times 64; on an
// alternative row the same plus the leg's position plus one.
constexpr quintptr PASSO = 64;
constexpr std::size_t GAMBE_CON_ALTERNATIVE = PASSO - 1;

std::uint64_t numero_da_id(quintptr id) {
    return id / PASSO;
}

const QVariant& grassetto() {
    static const QVariant f = [] {
        QFont font;
        font.setBold(true);
        return QVariant(font);
    }();
    return f;
}

QVariant testo_o_niente(const QString& t) {
    return t.isEmpty() ? QVariant() : QVariant(t);
}

QVariant ruolo_cella(const Cella& c, int ruolo) {
    switch (ruolo) {
    case Qt::DisplayRole:
        return testo_o_niente(c.testo);
    case Qt::ToolTipRole:
        return testo_o_niente(c.tooltip);
    case Qt::ForegroundRole:
        return c.colore.isValid() ? QVariant(QBrush(c.colore)) : QVariant();
    case Qt::FontRole:
        return c.grassetto ? grassetto() : QVariant();
    case Qt::DecorationRole:
        return c.icona ? QVariant(*c.icona) : QVariant();
    case Qt::BackgroundRole:
        return c.sfondo.isValid() ? QVariant(QBrush(c.sfondo)) : QVariant();
    default:
        return {};
    }
}

bool ruolo_di_cella(int ruolo) {
    return ruolo == Qt::DisplayRole || ruolo == Qt::ToolTipRole || ruolo == Qt::ForegroundRole ||
           ruolo == Qt::FontRole || ruolo == Qt::DecorationRole || ruolo == Qt::BackgroundRole;
}

} // namespace

ModelloTabellone::ModelloTabellone(StatoTabellone& stato, IconeBookmaker& icone, QObject* parent)
    : QAbstractItemModel(parent)
    , stato_(stato)
    , icone_(icone)
    , colori_(colori_righe_tema("notte"))
    , intestazioni_(INTESTAZIONI())
    , tooltip_intestazioni_(INTESTAZIONI()) {
    connect(&stato_, &StatoTabellone::righe_inserite, this, &ModelloTabellone::inserisci);
    connect(&stato_, &StatoTabellone::riga_in_rimozione, this, &ModelloTabellone::rimuovi);
    connect(&stato_, &StatoTabellone::riga_cambiata, this, &ModelloTabellone::cambiata);
    connect(&stato_, &StatoTabellone::righe_tutte_cambiate, this,
            &ModelloTabellone::tutte_cambiate);
}

void ModelloTabellone::imposta_colori(const ColoriRighe& colori) {
    colori_ = colori;
    if (!voci_.empty()) {
        Q_EMIT dataChanged(index(0, 0), index(static_cast<int>(voci_.size()) - 1, COL_RISCHIO - 1));
    }
}

std::vector<int> ModelloTabellone::forma_di(const RigaTabellone& riga) {
    std::vector<int> f;
    f.reserve(riga.gambe.size());
    for (std::size_t i = 0; i < riga.gambe.size(); ++i) {
        f.push_back(i < GAMBE_CON_ALTERNATIVE ? static_cast<int>(riga.gambe[i].alternative.size())
                                              : 0);
    }
    return f;
}

int ModelloTabellone::posizione_numero(std::uint64_t numero) const {
    if (!posizioni_valide_) {
        posizioni_.clear();
        if (!voci_.empty()) {
            const auto [minima, massima] =
                std::minmax_element(voci_.begin(), voci_.end(), [](const Voce& a, const Voce& b) {
                    return a.riga->numero < b.riga->numero;
                });
            base_ = minima->riga->numero;
            posizioni_.assign(static_cast<std::size_t>(massima->riga->numero - base_) + 1, -1);
        }
        for (std::size_t i = 0; i < voci_.size(); ++i) {
            posizioni_[static_cast<std::size_t>(voci_[i].riga->numero - base_)] =
                static_cast<int>(i);
        }
        posizioni_valide_ = true;
    }
    if (numero < base_ || numero - base_ >= posizioni_.size()) {
        return -1;
    }
    return posizioni_[static_cast<std::size_t>(numero - base_)];
}

void ModelloTabellone::registra_posizione(std::uint64_t numero, int posizione) {
    if (posizioni_.empty()) {
        base_ = numero;
    }
    if (numero < base_) {
        // Numbers only grow: an older row than every other one is laid out again from scratch.
        posizioni_valide_ = false;
        return;
    }
    const auto i = static_cast<std::size_t>(numero - base_);
    if (i >= posizioni_.size()) {
        posizioni_.resize(i + 1, -1);
    }
    posizioni_[i] = posizione;
}

void ModelloTabellone::trattieni(bool trattenere) {
    trattenute_ = trattenere;
    if (!trattenere && !in_attesa_.empty()) {
        const std::vector<std::string> chiavi = std::move(in_attesa_);
        in_attesa_.clear();
        inserisci(chiavi);
        Q_EMIT righe_in_attesa_cambiate(0);
    }
}

void ModelloTabellone::inserisci(const std::vector<std::string>& chiavi) {
    if (trattenute_) {
        in_attesa_.insert(in_attesa_.end(), chiavi.begin(), chiavi.end());
        Q_EMIT righe_in_attesa_cambiate(static_cast<int>(in_attesa_.size()));
        return;
    }
    std::vector<Voce> nuove;
    nuove.reserve(chiavi.size());
    for (const std::string& chiave : chiavi) {
        if (const RigaTabellone* r = stato_.riga_senza_ricerca(chiave)) {
            nuove.push_back({r, forma_di(*r), valore_per_ordinare(*r)});
        }
    }
    if (nuove.empty()) {
        return;
    }
    // New rows go at the end: no row moves, so no index the view keeps needs to be told.
    const int primo = static_cast<int>(voci_.size());
    beginInsertRows({}, primo, primo + static_cast<int>(nuove.size()) - 1);
    for (Voce& v : nuove) {
        if (posizioni_valide_) {
            registra_posizione(v.riga->numero, static_cast<int>(voci_.size()));
        }
        voci_.push_back(std::move(v));
    }
    endInsertRows();
}

void ModelloTabellone::rimuovi(const std::string& chiave) {
    const auto atteso = std::find(in_attesa_.begin(), in_attesa_.end(), chiave);
    if (atteso != in_attesa_.end()) {
        in_attesa_.erase(atteso);
        Q_EMIT righe_in_attesa_cambiate(static_cast<int>(in_attesa_.size()));
        return;
    }
    const RigaTabellone* r = stato_.riga_senza_ricerca(chiave);
    const int pos = r != nullptr ? posizione_numero(r->numero) : -1;
    if (pos < 0) {
        return;
    }
    beginRemoveRows({}, pos, pos);
    voci_.erase(voci_.begin() + pos);
    // Only the rows after it moved, one place up.
    posizioni_[static_cast<std::size_t>(r->numero - base_)] = -1;
    for (std::size_t i = static_cast<std::size_t>(pos); i < voci_.size(); ++i) {
        posizioni_[static_cast<std::size_t>(voci_[i].riga->numero - base_)] = static_cast<int>(i);
    }
    if (voci_.empty()) {
        posizioni_.clear();
    }
    endRemoveRows();
}

void ModelloTabellone::cambiata(const std::string& chiave, bool forma) {
    const RigaTabellone* r = stato_.riga_senza_ricerca(chiave);
    const int pos = r != nullptr ? posizione_numero(r->numero) : -1;
    if (pos < 0) {
        return;
    }
    Voce& voce = voci_[static_cast<std::size_t>(pos)];
    if (forma || voce.forma != forma_di(*r)) {
        rifai_sottorighe(pos, voce);
    }
    cambiate_celle(pos, voce);
}

void ModelloTabellone::rifai_sottorighe(int riga, Voce& voce) {
    const QModelIndex genitore = index(riga, 0);
    if (!voce.forma.empty()) {
        beginRemoveRows(genitore, 0, static_cast<int>(voce.forma.size()) - 1);
        voce.forma.clear();
        endRemoveRows();
    }
    std::vector<int> nuova = forma_di(*voce.riga);
    if (!nuova.empty()) {
        beginInsertRows(genitore, 0, static_cast<int>(nuova.size()) - 1);
        voce.forma = std::move(nuova);
        endInsertRows();
    }
}

QVariant ModelloTabellone::valore_per_ordinare(const RigaTabellone& riga) const {
    if (!colonna_ordinamento_) {
        return {};
    }
    const RigaTabellone* r = riga.ricerca_in_attesa ? stato_.riga(riga.chiave) : &riga;
    const QVariant v = valore_ordinamento(*r, *colonna_ordinamento_);
    // Without a value the first-seen time places the row.
    return v.isValid() ? v : QVariant(r->primo_avvistamento);
}

void ModelloTabellone::chiave_ordinamento_cambiata(int riga, Voce& voce) {
    QVariant v = valore_per_ordinare(*voce.riga);
    if (v != voce.ordinata) {
        voce.ordinata = std::move(v);
        const QModelIndex i = index(riga, COL_RISCHIO);
        Q_EMIT dataChanged(i, i);
    }
}

void ModelloTabellone::imposta_colonna_ordinamento(std::optional<int> colonna) {
    colonna_ordinamento_ = colonna;
    for (Voce& v : voci_) {
        v.ordinata = valore_per_ordinare(*v.riga);
    }
}

void ModelloTabellone::cambiate_celle(int riga, Voce& voce) {
    const QModelIndex cima = index(riga, 0);
    Q_EMIT dataChanged(cima, index(riga, COL_RISCHIO - 1));
    chiave_ordinamento_cambiata(riga, voce);
    for (std::size_t g = 0; g < voce.forma.size(); ++g) {
        const QModelIndex gamba = index(static_cast<int>(g), 0, cima);
        Q_EMIT dataChanged(gamba, index(static_cast<int>(g), COL_RISCHIO - 1, cima));
        if (voce.forma[g] > 0) {
            Q_EMIT dataChanged(index(0, 0, gamba),
                               index(voce.forma[g] - 1, COL_RISCHIO - 1, gamba));
        }
    }
}

bool ModelloTabellone::stessa_forma(const Voce& voce) {
    const auto& gambe = voce.riga->gambe;
    if (gambe.size() != voce.forma.size()) {
        return false;
    }
    for (std::size_t i = 0; i < gambe.size(); ++i) {
        const int alternative =
            i < GAMBE_CON_ALTERNATIVE ? static_cast<int>(gambe[i].alternative.size()) : 0;
        if (alternative != voce.forma[i]) {
            return false;
        }
    }
    return true;
}

void ModelloTabellone::tutte_cambiate(const std::vector<std::string>& visibilita) {
    // Rows whose sub-rows changed in number are told so one by one; a layout change of the whole
    // board would drop the proxy's mappings under the indexes the tree still holds.
    for (std::size_t i = 0; i < voci_.size(); ++i) {
        Voce& v = voci_[i];
        if (!stessa_forma(v)) {
            rifai_sottorighe(static_cast<int>(i), v);
        }
    }
    // Only the rows that were shown and are hidden now, or the other way round, are told: the
    // proxy filters them again. The other cells are worked out when painted.
    for (const std::string& chiave : visibilita) {
        const QModelIndex i = indice_riga(chiave);
        if (i.isValid()) {
            Q_EMIT dataChanged(i, index(i.row(), COL_RISCHIO - 1));
        }
    }
    const int ultima = static_cast<int>(voci_.size()) - 1;
    bool ordine = false;
    for (Voce& v : voci_) {
        QVariant nuovo = valore_per_ordinare(*v.riga);
        ordine = ordine || nuovo != v.ordinata;
        v.ordinata = std::move(nuovo);
    }
    if (ordine && ultima >= 0) {
        Q_EMIT dataChanged(index(0, COL_RISCHIO), index(ultima, COL_RISCHIO));
    }
    Q_EMIT da_ridisegnare();
}

void ModelloTabellone::colonna_cambiata(int colonna) {
    if (!voci_.empty()) {
        Q_EMIT dataChanged(index(0, colonna), index(static_cast<int>(voci_.size()) - 1, colonna));
    }
}

void ModelloTabellone::righe_da_ridisegnare(const std::vector<std::string>& chiavi) {
    for (const std::string& chiave : chiavi) {
        const QModelIndex i = indice_riga(chiave);
        if (i.isValid()) {
            Q_EMIT dataChanged(i, index(i.row(), COL_RISCHIO - 1));
        }
    }
}

QModelIndex ModelloTabellone::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= NUMERO_COLONNE) {
        return {};
    }
    if (!parent.isValid()) {
        return row < static_cast<int>(voci_.size()) ? createIndex(row, column, quintptr{0})
                                                    : QModelIndex();
    }
    if (parent.column() != 0) {
        return {};
    }
    const Voce* voce = voce_di(parent);
    if (voce == nullptr) {
        return {};
    }
    const quintptr id = parent.internalId();
    if (id == 0) {
        return row < static_cast<int>(voce->forma.size())
                   ? createIndex(row, column, static_cast<quintptr>(voce->riga->numero * PASSO))
                   : QModelIndex();
    }
    if (id % PASSO != 0) {
        return {};
    }
    const auto gamba = static_cast<std::size_t>(parent.row());
    if (gamba >= voce->forma.size() || row >= voce->forma[gamba]) {
        return {};
    }
    return createIndex(row, column, id + gamba + 1);
}

QModelIndex ModelloTabellone::parent(const QModelIndex& child) const {
    const quintptr id = child.isValid() ? child.internalId() : 0;
    if (id == 0) {
        return {};
    }
    if (id % PASSO == 0) {
        const int pos = posizione_numero(numero_da_id(id));
        return pos < 0 ? QModelIndex() : createIndex(pos, 0, quintptr{0});
    }
    return createIndex(static_cast<int>(id % PASSO) - 1, 0, id - id % PASSO);
}

int ModelloTabellone::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return static_cast<int>(voci_.size());
    }
    if (parent.column() != 0) {
        return 0;
    }
    const Voce* voce = voce_di(parent);
    if (voce == nullptr) {
        return 0;
    }
    const PosizioneRiga p = posizione(parent);
    switch (p.livello) {
    case PosizioneRiga::Livello::surebet:
        return static_cast<int>(voce->forma.size());
    case PosizioneRiga::Livello::gamba:
        return p.gamba < voce->forma.size() ? voce->forma[p.gamba] : 0;
    case PosizioneRiga::Livello::alternativa:
        return 0;
    }
    return 0;
}

int ModelloTabellone::columnCount(const QModelIndex& /*parent*/) const {
    return NUMERO_COLONNE;
}

PosizioneRiga ModelloTabellone::posizione(const QModelIndex& indice) {
    const quintptr id = indice.internalId();
    PosizioneRiga p;
    if (id == 0) {
        return p;
    }
    if (id % PASSO == 0) {
        p.livello = PosizioneRiga::Livello::gamba;
        p.gamba = static_cast<std::size_t>(indice.row());
        return p;
    }
    p.livello = PosizioneRiga::Livello::alternativa;
    p.gamba = id % PASSO - 1;
    p.alternativa = static_cast<std::size_t>(indice.row());
    return p;
}

const ModelloTabellone::Voce* ModelloTabellone::voce_di(const QModelIndex& indice) const {
    if (!indice.isValid() || indice.model() != this) {
        return nullptr;
    }
    const quintptr id = indice.internalId();
    const int pos = id == 0 ? indice.row() : posizione_numero(numero_da_id(id));
    if (pos < 0 || pos >= static_cast<int>(voci_.size())) {
        return nullptr;
    }
    return &voci_[static_cast<std::size_t>(pos)];
}

const RigaTabellone* ModelloTabellone::riga_di(const QModelIndex& indice) const {
    const Voce* voce = voce_di(indice);
    return voce != nullptr ? voce->riga : nullptr;
}

QModelIndex ModelloTabellone::indice_riga(const std::string& chiave, int colonna) const {
    const RigaTabellone* r = stato_.riga_senza_ricerca(chiave);
    const int pos = r != nullptr ? posizione_numero(r->numero) : -1;
    return pos < 0 ? QModelIndex() : index(pos, colonna);
}

ContestoCelle ModelloTabellone::contesto() const {
    const json& config = stato_.config();
    const double precisione = numero_campo(config, "precisione_stake_euro")
                                  .value_or(stakes::PRECISIONE_STAKE_EURO_DEFAULT);
    return ContestoCelle{
        colori_,        stato_.saldi(), icone_, config, stakes::decimali_per_precisione(precisione),
        stato_.adesso()};
}

QVariant ModelloTabellone::data(const QModelIndex& indice, int ruolo) const {
    const Voce* voce = voce_di(indice);
    if (voce == nullptr) {
        return {};
    }
    const PosizioneRiga p = posizione(indice);
    const bool cella = ruolo_di_cella(ruolo);
    if (!cella && ruolo <= Qt::UserRole) {
        return {};
    }
    // The best stakes of a row that is read wait no longer.
    const RigaTabellone* r =
        voce->riga->ricerca_in_attesa ? stato_.riga(voce->riga->chiave) : voce->riga;
    if (p.livello != PosizioneRiga::Livello::surebet && p.gamba >= r->gambe.size()) {
        return {};
    }
    if (p.livello == PosizioneRiga::Livello::alternativa &&
        p.alternativa >= r->gambe[p.gamba].alternative.size()) {
        return {};
    }
    ContestoCelle x = contesto();
    x.con_tooltip = ruolo == Qt::ToolTipRole;
    if (cella) {
        return ruolo_cella(cella_tabellone(*r, p, indice.column(), x), ruolo);
    }
    return ruolo_tabellone(*r, p, indice.column(), ruolo, x);
}

QVariant ModelloTabellone::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= NUMERO_COLONNE) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return intestazioni_[section];
    }
    if (role == Qt::ToolTipRole) {
        return tooltip_intestazioni_[section];
    }
    return {};
}

bool ModelloTabellone::setHeaderData(int section, Qt::Orientation orientation,
                                     const QVariant& value, int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= NUMERO_COLONNE) {
        return false;
    }
    QStringList& elenco = role == Qt::ToolTipRole ? tooltip_intestazioni_ : intestazioni_;
    if (role != Qt::ToolTipRole && role != Qt::DisplayRole && role != Qt::EditRole) {
        return false;
    }
    if (elenco[section] != value.toString()) {
        elenco[section] = value.toString();
        Q_EMIT headerDataChanged(orientation, section, section);
    }
    return true;
}

Qt::ItemFlags ModelloTabellone::flags(const QModelIndex& indice) const {
    if (!indice.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A row without sub-rows says so: laying out the board then skips asking for them. An
    // alternative never has any; a leg asks its row.
    const quintptr id = indice.internalId();
    if (id % PASSO != 0 || indice.column() != 0) {
        return f | Qt::ItemNeverHasChildren;
    }
    if (id != 0) {
        const Voce* voce = voce_di(indice);
        const auto gamba = static_cast<std::size_t>(indice.row());
        if (voce == nullptr || gamba >= voce->forma.size() || voce->forma[gamba] == 0) {
            f |= Qt::ItemNeverHasChildren;
        }
    }
    return f;
}

} // namespace quillmere::board
