#pragma once

#include "base/bookmaker/icone_bookmaker.h"
#include "board/stato_tabellone.h"
#include "board/ui/celle_tabellone.h"
#include "board/ui/colori_righe.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QStringList>

namespace quillmere::board {

// The board's rows as a tree model over its state: a row per surebet in creation order, under it
// a row per leg, under each leg a row per alternative. Every cell is worked out from the state
// when the view asks; nothing drawn is kept.
class ModelloTabellone final : public QAbstractItemModel {
    Q_OBJECT
public:
    ModelloTabellone(StatoTabellone& stato, IconeBookmaker& icone, QObject* parent = nullptr);

    void imposta_colori(const ColoriRighe& colori);
    const ColoriRighe& colori() const { return colori_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // The headings may be shortened to their column's width, with the whole one as tooltip.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The surebet row of a key, in column `colonna`; invalid for an unknown key.
    QModelIndex indice_riga(const std::string& chiave, int colonna = 0) const;
    // The row any index belongs to (a leg's or an alternative's surebet row), or nothing.
    const RigaTabellone* riga_di(const QModelIndex& indice) const;
    // Which line of its row an index is.
    static PosizioneRiga posizione(const QModelIndex& indice);
    // The column the rows are sorted by, or nothing for arrival order. The hidden risk column
    // stands for the sort key: it is told changed only when a row's value in that column
    // changed, so that the proxy sorts again only then.
    void imposta_colonna_ordinamento(std::optional<int> colonna);
    // While held, new rows wait outside the model (they exist, count and notify on the board);
    // releasing puts them in together.
    void trattieni(bool trattenere);
    std::size_t righe_in_attesa() const { return in_attesa_.size(); }
    // Tells the view that every cell of a column may show something else (the age column).
    void colonna_cambiata(int colonna);
    // The same for the surebet rows of these keys (their highlight fades).
    void righe_da_ridisegnare(const std::vector<std::string>& chiavi);

Q_SIGNALS:
    void righe_in_attesa_cambiate(int quante);
    // Cells changed everywhere while no row came, went or moved: painting again is enough.
    void da_ridisegnare();

private:
    struct Voce {
        const RigaTabellone* riga = nullptr;
        std::vector<int> forma; // alternatives per leg, as the view was told
        QVariant ordinata;      // the sort value the proxy last sorted the row by
    };

    void inserisci(const std::vector<std::string>& chiavi);
    void rimuovi(const std::string& chiave);
    void cambiata(const std::string& chiave, bool forma);
    void tutte_cambiate(const std::vector<std::string>& visibilita);
    static bool stessa_forma(const Voce& voce);
    // Tells the view that the sub-rows of a row were built anew.
    void rifai_sottorighe(int riga, Voce& voce);
    void cambiate_celle(int riga, Voce& voce);
    int posizione_numero(std::uint64_t numero) const;
    const Voce* voce_di(const QModelIndex& indice) const;
    ContestoCelle contesto() const;
    static std::vector<int> forma_di(const RigaTabellone& riga);

    StatoTabellone& stato_;
    IconeBookmaker& icone_;
    ColoriRighe colori_;
    // Tells the proxy of the rows whose sort value changed; all of them with `tutte`.
    void chiave_ordinamento_cambiata(int riga, Voce& voce);
    QVariant valore_per_ordinare(const RigaTabellone& riga) const;

    std::vector<Voce> voci_;
    std::optional<int> colonna_ordinamento_;
    bool trattenute_ = false;
    std::vector<std::string> in_attesa_;
    QStringList intestazioni_;
    QStringList tooltip_intestazioni_;
    // Position of each row by its number less `base_` (-1 for none): the tree asks for it on
    // every line it lays out, so it is one array read.
    mutable std::vector<int> posizioni_;
    mutable std::uint64_t base_ = 0;
    mutable bool posizioni_valide_ = true;
    void registra_posizione(std::uint64_t numero, int posizione);
};

} // namespace quillmere::board
