#pragma once

#include "base/bookmaker/icone_bookmaker.h"
#include "board/dettaglio/ui/pannello_dettaglio.h"
#include "board/notificatore.h"
#include "board/stato_tabellone.h"
#include "board/ui/colori_righe.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QPersistentModelIndex>
#include <QString>
#include <QTimer>

class QLabel;
class QModelIndex;
class QTreeView;
class QWidget;

namespace quillmere::board {

class AlberoTabellone;
class FiltroTabellone;
class ModelloTabellone;

// A new row waits at most this long while the pointer is over the board.
inline constexpr int ATTESA_MASSIMA_MS = 2000;

// A new row's highlight fades in steps of this many milliseconds.
inline constexpr int INTERVALLO_EVIDENZE_MS = 250;

// Prices' ages are shown to the second: the age cells on screen are painted again this often.
inline constexpr int INTERVALLO_ETA_MS = 1000;

// The live board: its state, the model over it, the filter and sort over the model and the tree
// that shows them. The window talks to the board through this object; rows are named by their
// key, never by a position in the tree.
class TabelloneSurebet final : public QObject {
    Q_OBJECT
public:
    struct Dipendenze {
        json* config = nullptr;
        StatoTabellone::FonteSaldi saldi;
        Notificatore* notificatore = nullptr;
        std::function<double()> adesso; // seconds since the epoch
        IconeBookmaker* icone = nullptr;
        // Bookmaker to its account's maximum stake; left empty: none.
        StatoTabellone::FonteSaldi massimi = {};
        std::function<const BookChiusi&()> chiusi = {};
        std::function<const BookChiusi&()> limitati = {};
    };

    TabelloneSurebet(Dipendenze dipendenze, QWidget* genitore_albero, QObject* parent = nullptr);
    ~TabelloneSurebet() override;

    QTreeView* albero() const;
    // The tree shows nothing from now on: its owner is going and takes the settings with it.
    void stacca_vista();
    StatoTabellone& stato() { return *stato_; }
    const ModelloTabellone& modello() const { return *modello_; }
    const FiltroTabellone& filtro() const { return *filtro_; }

    void _on_nuova_surebet(const json& surebet, const QString& id_entry, bool catch_up);
    void accoda_messaggio(const json& surebet, const QString& id_entry, bool catch_up);
    std::size_t messaggi_in_coda() const { return stato_->messaggi_in_coda(); }
    void _on_surebet_ripristinate(const json& lista);
    void _imposta_rischio_rimozione(const std::string& chiave, bool a_rischio,
                                    const json& gambe_tolte = false,
                                    const json& quote_attuali = json::object(),
                                    const json& stato_linee = json::object());
    void _rimuovi_riga(const std::string& chiave);
    void _ricalcola_e_rifiltra_tutto();
    void _ordina_per_colonna(int colonna);
    // Highest annualised return first (the header's menu offers it).
    void ordina_per_rendimento_annuo();
    void _riordina_se_attivo();
    void _aggiorna_colonna_tempo();
    // Fades the highlight of the rows that appeared live in the last seconds.
    void _aggiorna_evidenze();
    // One tick of the ages: the age column's cells on screen are painted again (they are worked
    // out when painted, from the board's clock) and the detail panel is told.
    void _scorri_eta();
    void _aggiorna_conteggio_lista();
    void _aggiorna_riga(const std::string& chiave);

    void nascondi_a_mano(const std::string& chiave);
    void _mostra_nascoste();
    // The search field's text: only the rows holding it stay; the selected row stays selected
    // while it is shown.
    void imposta_ricerca(const QString& testo);

    // Forgets every row's price-change memory (its colours belong to the old theme).
    void dimentica_variazioni();
    void imposta_colori(const ColoriRighe& colori);
    // The rows waiting for the pointer go in now (the user asked for one of them).
    void fai_entrare_in_attesa();
    // How long new rows may wait while the pointer is over the board (tests shorten it).
    void imposta_attesa_massima_ms(int ms);

    // Selection as the window tracks it.
    std::optional<std::string> chiave_selezionata() const { return chiave_selezionata_; }
    void imposta_chiave_selezionata(std::optional<std::string> chiave);
    bool riga_visibile(const std::string& chiave) const;
    // Clears the selection when the selected row is no longer visible.
    void verifica_selezione();

    // The tree's index of a surebet row, in column `colonna`; invalid when it is not shown.
    QModelIndex indice_vista(const std::string& chiave, int colonna = 0) const;
    // The key of the surebet row an index of the tree belongs to; empty for none.
    std::string chiave_di(const QModelIndex& indice_vista) const;

    // A leg or alternative line of the tree by what it is; nothing for a surebet row.
    std::optional<IdentitaSottoriga> identita_di(const QModelIndex& indice_vista) const;
    // The tree's index of that line now, in column `colonna`; invalid when it is gone or hidden.
    QModelIndex indice_vista(const IdentitaSottoriga& identita, int colonna = 0) const;
    // The line of leg `indice` of the selected row, or nothing.
    std::optional<IdentitaSottoriga> gamba_selezionata(int indice) const;

    // The detail panel's data of the selected row; nothing when no row with a stake result
    // is selected. The outcomes still to cover are the caller's.
    std::optional<DatiDettaglio> dati_dettaglio_selezionata() const;

    // Manual odds of the selected row.
    void imposta_quota_manuale(int indice, std::optional<double> valore);
    void ripristina_quote_manuali();
    // The stake of one leg of the selected row, fixed; nothing: back to the proposed split.
    void imposta_stake_fisso(int indice, std::optional<double> stake);

    // The rows with their best stakes worked out.
    const std::map<std::string, RigaTabellone>& righe() const { return stato_->righe(); }
    const RigaTabellone* record(const std::string& chiave) const { return stato_->riga(chiave); }
    std::set<std::string> a_rischio() const;
    std::set<std::string> nascoste_manualmente() const;
    int conteggio_visibili() const { return stato_->conteggio_visibili(); }
    std::optional<int> colonna_ordinamento() const;
    Qt::SortOrder ordine_ordinamento() const;

Q_SIGNALS:
    void conteggio_cambiato(int visibili);
    // The detail panel must show the selected row again, or nothing.
    void dettaglio_da_aggiornare(const QString& chiave);
    void dettaglio_da_svuotare();
    // A second went by: the selected row's price ages in the detail panel move on.
    void eta_dettaglio_da_aggiornare();
    // The stream entry `id_entry` has been handled (shown, applied or dropped): the feed may
    // move its cursor past it. Not emitted for the snapshot restore.
    void voce_gestita(const QString& id_entry);
    // The filters saw sport, market or bookmaker values they did not know: save the settings.
    void valori_osservati();
    // The user changed the tree's selection (the board's own changes are not told).
    void selezione_utente();

private:
    void collega_stato();
    void prima_della_rimozione(const std::string& chiave);
    void dopo_il_lotto(const std::vector<std::string>& toccate);
    void righe_nuove(const std::vector<std::string>& chiavi);
    // Expands the surebet rows the tree has just been given, and their legs with alternatives.
    void espandi(const QModelIndex& genitore, int primo, int ultimo);
    void espandi_riga(const QModelIndex& riga);
    void svuota_selezione();
    // The selected surebet, and the leg or alternative line of it when one was chosen, is
    // selected again where it now is; the row keeps its place on screen.
    void rimetti_selezione();
    void ricorda_posizione();
    void selezione_cambiata();
    // Rows wait while the pointer is over the board, at most `ATTESA_MASSIMA_MS`.
    void puntatore_sopra(bool sopra);
    void mostra_in_attesa(int quante);
    // A refresh expands again what the user collapsed, as the rows were built.
    void riespandi();

    // While the board itself changes rows or the selection: the window hears nothing of it.
    class Interno;
    int interno_ = 0;
    bool in_lotto_ = false;

    Dipendenze dip_;
    std::unique_ptr<StatoTabellone> stato_;
    std::unique_ptr<ModelloTabellone> modello_;
    std::unique_ptr<FiltroTabellone> filtro_;
    AlberoTabellone* albero_;
    QLabel* nuove_ = nullptr; // "N nuove" while rows wait
    QTimer attesa_;
    bool puntatore_sopra_ = false;
    std::optional<IdentitaSottoriga> linea_selezionata_;
    std::optional<int> y_selezionata_;
    bool albero_proprio_ = false;
    std::optional<std::string> chiave_selezionata_;
    std::vector<QPersistentModelIndex> collassate_;
    // Runs only while some new row is highlighted.
    std::set<std::string> evidenziate_;
    QTimer timer_evidenze_;
    QTimer timer_eta_;
};

} // namespace quillmere::board
