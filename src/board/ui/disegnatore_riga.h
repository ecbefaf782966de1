#pragma once

#include "base/bookmaker/icone_bookmaker.h"
#include "board/ui/colori_righe.h"
#include "board/ui/record_riga.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QIcon>
#include <QString>

class QTreeWidgetItem;

namespace quillmere::board {

// Draws one board row from its record: stakes for the budget, the surebet row's cells,
// one sub-row per leg and per alternative, at-risk marks, price arrows and advice.
// Sub-rows are updated in place when the row keeps its shape, rebuilt otherwise.
class DisegnatoreRiga final {
public:
    struct CellaBookBase {
        QString testo;
        QString tooltip;
        std::optional<QIcon> icona;
    };

    using FonteSaldi = std::function<const MappaSaldi&()>;

    DisegnatoreRiga(const json& config, FonteSaldi saldi, IconeBookmaker& icone);

    void imposta_colori(const ColoriRighe& colori) {
        colori_ = colori;
        invalida();
    }
    // Every row draws all its cells at its next refresh (colours or price memory changed).
    void invalida() {
        ++generazione_;
        celle_book_.clear();
    }
    const ColoriRighe& colori() const { return colori_; }
    // Grows each time a row's sub-rows are built anew: a refresh that leaves it only rewrote cells.
    std::uint64_t ricostruzioni() const { return ricostruzioni_; }

    // What the stake cells are drawn with, kept by rows whose cells wait to be read: they must
    // show what they would have shown when drawn at once.
    struct Istantanea {
        ColoriRighe colori;
        MappaSaldi saldi;
    };
    // The settings a refresh reads, read once when many rows are refreshed together.
    struct Impostazioni {
        bool preferenza = true;
        double budget = 100.0;
        bool protezione = true;
        double precisione = 1.0;
        int decimali = 0;
        double soglia_profitto = 0.0;
        bool solo_inizio_vicino = false;
        // What the filters that no stake changes read (`impostazioni_filtri_surebet`); a row
        // that kept its surebet keeps their answer while these stay equal.
        std::shared_ptr<const json> filtri_surebet;
        // With `rimanda`: a row whose filters need not the best stakes to answer leaves their
        // search to its first reader too. Not while the board is sorted by a stake column.
        bool stake_su_richiesta = false;
        // Set: a row whose other cells stay as they are leaves its stake cells to its first
        // reader (see `_RigaAlbero::celle_in_attesa`).
        std::shared_ptr<const Istantanea> rimanda;
    };
    Impostazioni impostazioni() const;
    // The same, for a refresh of the whole board that writes stake cells on demand.
    Impostazioni impostazioni_rimandate() const;

    // Refreshes the row; returns true when it stays visible.
    bool disegna(RecordRiga& record, const std::string& chiave, bool a_rischio,
                 bool nascosta_a_mano, double adesso);
    bool disegna(RecordRiga& record, const std::string& chiave, bool a_rischio,
                 bool nascosta_a_mano, double adesso, const Impostazioni& impostazioni);

private:
    // The answer of the filters that no stake changes, worked out again only when needed.
    bool passa_filtri_surebet_memoria(RecordRiga& record, bool completo, const Impostazioni& imp);
    // The cells of the sub-rows that the stakes cannot change, and what they were drawn from.
    void disegna_sottorighe(RecordRiga& record, bool a_rischio, const RisultatoRiga& risultato);
    // The leg a sub-row and its alternatives are drawn for.
    struct GambaInDisegno {
        std::size_t indice;
        const json& gamba;
        const json& quota; // the odds the stakes were worked out with
        std::string esito;
        QString etichetta_esito;
    };
    // A leg's sub-row; `ordine` numbers the sub-rows in the order they were inserted.
    void disegna_gamba(RecordRiga& record, const GambaInDisegno& g, bool tolta,
                       const std::string& consiglio, int& ordine);
    // One alternative of the leg, on the sub-row `riga`.
    void disegna_alternativa(RecordRiga& record, const GambaInDisegno& g, const json& alternativa,
                             QTreeWidgetItem* riga, SottorigaDisegnata& disegnata, int& ordine);

    const json& config_;
    FonteSaldi saldi_;
    IconeBookmaker& icone_;
    ColoriRighe colori_;
    std::uint64_t generazione_ = 1;
    std::uint64_t ricostruzioni_ = 0;
    // Grows each time the settings of the surebet filters differ from the last refresh's.
    std::uint64_t generazione_filtri_ = 1;
    std::shared_ptr<const json> filtri_visti_;
    // Rows of a tree that outlives the painter (and the board's records) no longer write.
    std::shared_ptr<const bool> vivo_ = std::make_shared<const bool>(true);
    // Bookmaker cells as a fresh cell shows them, by prefix and key.
    std::map<std::pair<QString, std::string>, CellaBookBase> celle_book_;
};

} // namespace quillmere::board
