#pragma once

#include "base/campi_json.h"
#include "board/alternative.h"
#include "board/riga_tabellone.h"
#include "copertura/ui/finestra_copertura_emergenza.h"
#include "portfolio/ui/finestra_segna_giocata.h"

#include <functional>
#include <optional>
#include <set>
#include <string>

#include <QObject>

class QModelIndex;
class QWidget;

namespace quillmere::board {

class PannelloDettaglio;
class TabelloneSurebet;

// The main window's marks from the board: the mark-played dialog for a leg or an alternative,
// from the board or the detail panel, the proposal when the user comes back after opening a
// bookmaker's page, and emergency coverage.
class PonteSegnaGiocata final : public QObject {
    Q_OBJECT
public:
    struct Dipendenze {
        QWidget* finestra = nullptr; // parent of the dialogs; its activation is watched
        TabelloneSurebet* tabellone = nullptr;
        PannelloDettaglio* dettaglio = nullptr; // its "Segna" and coverage buttons
        const json* config = nullptr;
        std::function<const MappaSaldi&()> saldi;
        // Drops the cached balances (and refreshes the header chips).
        std::function<void()> invalida_cache;
        std::function<void()> aggiorna_dettaglio;
        // Left empty: the main window's status bar.
        std::function<void(const QString& testo, int durata_ms)> messaggio_stato;
        // Runs the mark-played dialog (modal by default); true when it recorded the leg.
        std::function<bool(portfolio::FinestraSegnaGiocata& dialogo)> esegui_segna;
        portfolio::RisposteSegnaGiocata risposte_segna;
        AzioniCopertura azioni_copertura;
        int ritardo_proposta_ms = 200;
    };

    // Marks go to `archivio`, which outlives the bridge.
    PonteSegnaGiocata(portfolio::Archivio& archivio, Dipendenze dipendenze,
                      QObject* parent = nullptr);
    // The main window's wiring: real dialogs, boxes and status bar.
    PonteSegnaGiocata(portfolio::Archivio& archivio, QWidget* finestra, TabelloneSurebet* tabellone,
                      PannelloDettaglio* dettaglio, const json* config,
                      std::function<const MappaSaldi&()> saldi,
                      std::function<void()> invalida_cache,
                      std::function<void()> aggiorna_dettaglio);

    // Tests replace the dialogs and boxes through these.
    Dipendenze& dipendenze() { return dip_; }

    // The mark-played dialog for a leg or alternative line of the board; true when recorded.
    bool apri_segna_giocata(const IdentitaSottoriga& identita);
    // The same for a line of the board's tree.
    bool apri_segna_giocata_da_indice(const QModelIndex& indice_vista);
    // The leg line of the selected row, or nothing.
    std::optional<IdentitaSottoriga> _lab_item_gamba(int indice) const;
    void _lab_segna_da_dettaglio(int indice);
    void _lab_copertura_da_dettaglio(int indice);
    void _apri_copertura_emergenza(const std::string& chiave, int indice_gamba,
                                   std::optional<double> stake_reale = std::nullopt,
                                   std::optional<double> quota_reale = std::nullopt);

    // What the detail panel's coverage buttons follow: the outcomes still to cover on the
    // row's surebet, from a fresh read of the portfolio.
    std::set<std::string> esiti_da_coprire_per_riga(const std::string& chiave) const;

    // Remembers the line whose bookmaker page the user just opened (only while the setting
    // asks for it); it is proposed when the window is active again.
    void imposta_pending_segna(const std::optional<IdentitaSottoriga>& identita);
    bool ha_pending_segna() const { return pending_.has_value(); }
    void _prova_segna_pending_al_ritorno();

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void dopo_segna(const std::string& bookmaker);

    portfolio::Archivio& archivio_;
    Dipendenze dip_;
    // Looked up again when used: the row may have changed or gone meanwhile.
    std::optional<IdentitaSottoriga> pending_;
};

} // namespace quillmere::board
