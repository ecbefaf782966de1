#pragma once

#include "base/bookmaker/icone_bookmaker.h"
#include "board/dettaglio/ui/pannello_dettaglio.h"
#include "board/notificatore.h"
#include "board/ui/disegnatore_riga.h"
#include "board/ui/record_riga.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QTimer>

class QTreeWidget;
class QWidget;

namespace quillmere::board {

// A new row's highlight fades in steps of this many milliseconds, from this opacity.
inline constexpr int INTERVALLO_EVIDENZE_MS = 250;
inline constexpr double ALFA_EVIDENZA = 70.0;

// The live board: one row per surebet, created, updated, marked at risk and removed by the
// feed's messages, refreshed after every setting change, sorted on request.
class TabelloneSurebet final : public QObject {
    Q_OBJECT
public:
    struct Dipendenze {
        json* config = nullptr;
        std::function<void()> salva_config;
        DisegnatoreRiga::FonteSaldi saldi;
        Notificatore* notificatore = nullptr;
        std::function<double()> adesso; // seconds since the epoch
        IconeBookmaker* icone = nullptr;
    };

    TabelloneSurebet(Dipendenze dipendenze, QWidget* genitore_albero, QObject* parent = nullptr);
    ~TabelloneSurebet() override;

    QTreeWidget* albero() const { return albero_; }

    // Dispatches one message; a stream entry is then acknowledged with `voce_gestita`.
    void _on_nuova_surebet(const json& surebet, const QString& id_entry, bool catch_up);
    // Queues one message of the feed. What arrives together is handled as one batch at the next
    // turn of the event loop: the same rows, order and notifications as one message at a time,
    // with one sort, one count and one notification per batch. Each entry is acknowledged once
    // its batch is in the tree. A batch ends after a few milliseconds of work and the rest waits
    // for the next turn, so that a burst never holds the window.
    void accoda_messaggio(const json& surebet, const QString& id_entry, bool catch_up);
    std::size_t messaggi_in_coda() const { return coda_.size(); }
    void _on_surebet_ripristinate(const json& lista);
    void _imposta_rischio_rimozione(const std::string& chiave, bool a_rischio,
                                    const json& gambe_tolte = false,
                                    const json& quote_attuali = json::object(),
                                    const json& stato_linee = json::object());
    void _rimuovi_riga(const std::string& chiave);
    void _ricalcola_e_rifiltra_tutto();
    void _ordina_per_colonna(int colonna);
    void _riordina_se_attivo();
    void _aggiorna_colonna_tempo();
    // Fades the highlight of the rows that appeared live in the last seconds.
    void _aggiorna_evidenze();
    void _aggiorna_conteggio_lista();
    void _aggiorna_riga(const std::string& chiave);

    // Hiding by hand and showing again.
    void nascondi_a_mano(const std::string& chiave);
    void _mostra_nascoste();

    // Forgets every row's price-change memory (its colours belong to the old theme).
    void dimentica_variazioni();
    void imposta_colori(const ColoriRighe& colori) { disegnatore_.imposta_colori(colori); }

    // Selection as the window tracks it.
    std::optional<std::string> chiave_selezionata() const { return chiave_selezionata_; }
    void imposta_chiave_selezionata(std::optional<std::string> chiave);
    bool riga_visibile(const std::string& chiave) const;
    // Clears the selection when the selected row is no longer visible.
    void verifica_selezione();

    // The detail panel's data of the selected row; nothing when no row with a stake result
    // is selected. The outcomes still to cover are the caller's.
    std::optional<DatiDettaglio> dati_dettaglio_selezionata() const;

    // Manual odds of the selected row.
    void imposta_quota_manuale(int indice, std::optional<double> valore);
    void ripristina_quote_manuali();

    // The records as a full refresh would leave them: rows whose stakes wait are worked out.
    const std::map<std::string, RecordRiga>& righe() const;
    RecordRiga* record(const std::string& chiave);
    const std::set<std::string>& a_rischio() const { return a_rischio_rimozione_; }
    const std::set<std::string>& nascoste_manualmente() const { return nascoste_manualmente_; }
    int conteggio_visibili() const { return conteggio_; }
    std::optional<int> colonna_ordinamento() const { return colonna_ordinamento_; }
    Qt::SortOrder ordine_ordinamento() const { return ordine_ordinamento_; }

Q_SIGNALS:
    void conteggio_cambiato(int visibili);
    // The detail panel must show the selected row again, or nothing.
    void dettaglio_da_aggiornare(const QString& chiave);
    void dettaglio_da_svuotare();
    // The stream entry `id_entry` has been handled (shown, applied or dropped): the feed may
    // move its cursor past it. Not emitted for the snapshot restore.
    void voce_gestita(const QString& id_entry);

private:
    struct MessaggioInCoda {
        json surebet;
        QString id_entry;
        bool catch_up = false;
    };
    // Work a batch leaves for its end: rows that enter the tree together, one sort, one count.
    struct Lotto {
        std::vector<_RigaAlbero*> nuove; // in creation order
        bool riordino_dovuto = false;
        bool selezionata_toccata = false;
        std::vector<json> da_notificare;
    };

    void smaltisci_coda();
    // Puts the batch's new rows into the tree, sorts once when due, counts once.
    void applica_lotto(Lotto& lotto);
    void chiudi_lotto(Lotto& lotto);
    void _gestisci_messaggio(const json& surebet, const QString& id_entry, bool catch_up);
    void annuncia_conteggio(int visibili);
    // Works out every row whose best stakes still wait for a reader.
    void completa_righe_in_attesa() const;
    static bool colonna_di_stake(std::optional<int> colonna);
    void dopo_aggiornamento_riga(const std::string& chiave, bool visibile);
    // Draws again the rows whose event came within the starts-soon window or left it.
    void aggiorna_inizi_vicini(double adesso);
    // The highlight of a new row for its age; false once it has faded.
    bool evidenzia(RecordRiga& r, double adesso);
    // Rows are drawn before they enter the tree: a detached item costs the view nothing.
    void inserisci_nel_albero(const std::vector<_RigaAlbero*>& nuove);
    void espandi_nuove(const std::vector<_RigaAlbero*>& nuove, bool albero_era_vuoto);

    Dipendenze dip_;
    QTreeWidget* albero_;
    bool albero_proprio_ = false;
    DisegnatoreRiga disegnatore_;
    std::map<std::string, RecordRiga> righe_;
    std::set<std::string> a_rischio_rimozione_;
    std::set<std::string> nascoste_manualmente_;
    std::optional<std::string> chiave_selezionata_;
    std::optional<int> colonna_ordinamento_;
    Qt::SortOrder ordine_ordinamento_ = Qt::AscendingOrder;
    int conteggio_ = 0;
    // Some row may still wait for its first reader to search its best stakes (see
    // `_RigaAlbero::celle_in_attesa`).
    mutable bool righe_in_attesa_ = false;
    // While the snapshot is restored or a batch is handled: new rows wait here and enter the
    // tree together.
    Lotto* lotto_ = nullptr;
    std::deque<MessaggioInCoda> coda_;
    QTimer turno_;
    // Runs only while some new row is highlighted.
    std::set<std::string> evidenziate_;
    QTimer timer_evidenze_;
};

} // namespace quillmere::board
