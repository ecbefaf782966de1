#pragma once

#include "board/alternative.h"
#include "board/conti_chiusi.h"
#include "board/notificatore.h"
#include "board/riga_tabellone.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <QObject>
#include <QString>
#include <QTimer>

namespace quillmere::board {

// The live board without its widgets: one row per surebet, created, updated, marked at risk and
// removed by the feed's messages, refreshed after every setting change. Rows keep the order in
// which they were created; sorting and filtering belong to the view.
class StatoTabellone final : public QObject {
    Q_OBJECT
public:
    using FonteSaldi = std::function<const MappaSaldi&()>;
    struct Dipendenze {
        json* config = nullptr;
        FonteSaldi saldi;
        Notificatore* notificatore = nullptr;
        std::function<double()> adesso; // seconds since the epoch
        // Work of one batch before the rest of the queue waits for the next turn of the event
        // loop: with the layout and the painting that follow, a turn stays well within 50 ms.
        qint64 lavoro_per_giro_ms = 8;
        // Bookmaker to the maximum stake its account accepts; left empty: no account caps.
        FonteSaldi massimi = {};
        // Bookmakers whose account is closed, and limited; left empty: none.
        std::function<const BookChiusi&()> chiusi = {};
        std::function<const BookChiusi&()> limitati = {};
    };

    explicit StatoTabellone(Dipendenze dipendenze, QObject* parent = nullptr);

    // Dispatches one message at once; a stream entry is then acknowledged with `voce_gestita`.
    void _on_nuova_surebet(const json& surebet, const QString& id_entry, bool catch_up);
    // Queues one message of the feed. What arrives together is handled as one batch at the next
    // turn of the event loop: the same rows, order and notifications as one message at a time,
    // with one count and one notification per batch. Each entry is acknowledged once its batch
    // is handled. A batch ends after a few milliseconds of work and the rest waits for the next
    // turn, so that a burst never holds the window.
    void accoda_messaggio(const json& surebet, const QString& id_entry, bool catch_up);
    std::size_t messaggi_in_coda() const { return coda_.size(); }
    // Fills the board from the snapshot; nothing of it notifies.
    void _on_surebet_ripristinate(const json& lista);
    void _imposta_rischio_rimozione(const std::string& chiave, bool a_rischio,
                                    const json& gambe_tolte = false,
                                    const json& quote_attuali = json::object(),
                                    const json& stato_linee = json::object());
    void _rimuovi_riga(const std::string& chiave);
    // Refreshes every row: the plain split for each, the best split where the filters need it
    // (the others search it when first read).
    void _ricalcola_e_rifiltra_tutto();
    void _aggiorna_riga(const std::string& chiave);
    // Rows whose event came within the starts-soon window, or left it, and rows whose oldest
    // price grew older than the setting allows, are refreshed.
    void aggiorna_inizi_vicini();

    // Counts the visible rows and tells the count.
    void _aggiorna_conteggio() { conta(); }

    // Keeps only the rows whose event, league or bookmaker holds the text, whatever its accents
    // and case; an empty text shows every row again.
    void imposta_ricerca(const QString& testo);
    const std::string& ricerca() const { return ricerca_; }

    void nascondi_a_mano(const std::string& chiave);
    void _mostra_nascoste();
    // Forgets every row's price-change memory and refreshes every row.
    void dimentica_variazioni();
    void imposta_quota_manuale(const std::string& chiave, int indice, std::optional<double> valore);
    void ripristina_quote_manuali(const std::string& chiave);
    // Fixes a leg's stake (nothing: back to the proposed split) and refreshes the row.
    void imposta_stake_fisso(const std::string& chiave, std::optional<StakeFissoRiga> fisso);

    // A row with its best stakes worked out; nothing for an unknown key.
    const RigaTabellone* riga(const std::string& chiave) const;
    // The same without working out a waiting search (what the view needs to sort and filter).
    const RigaTabellone* riga_senza_ricerca(const std::string& chiave) const;
    const RigaTabellone* riga_numero(std::uint64_t numero) const;
    // Every row, searches worked out, by key.
    const std::map<std::string, RigaTabellone>& righe() const;
    // Works out every waiting search (a sort by a stake column reads every row's stakes).
    void completa_ricerche() const;
    bool riga_visibile(const std::string& chiave) const;
    int conteggio_visibili() const { return conteggio_; }
    std::size_t numero_righe() const { return righe_.size(); }
    const json& config() const { return *dip_.config; }
    double adesso() const { return dip_.adesso(); }
    const MappaSaldi& saldi() const { return dip_.saldi(); }

Q_SIGNALS:
    // New rows, in creation order; they exist when this is emitted.
    void righe_inserite(const std::vector<std::string>& chiavi);
    // Emitted while the row still exists, before it goes.
    void riga_in_rimozione(const std::string& chiave);
    // What a row shows changed; `forma` when its legs or alternatives changed in number.
    void riga_cambiata(const std::string& chiave, bool forma);
    // Every row may show something else (a refresh of the whole board); `visibilita` lists the
    // rows that were shown and are hidden now, or the other way round.
    void righe_tutte_cambiate(const std::vector<std::string>& visibilita);
    void conteggio_cambiato(int visibili);
    // The filters saw sport, market or bookmaker values they did not know: the caller saves
    // the configuration.
    void valori_osservati();
    // A dispatch or a batch begins: rows may come, change and go until `lotto_chiuso`.
    void lotto_aperto();
    // A dispatch or a batch is over: every row it touched has been refreshed.
    void lotto_chiuso(const std::vector<std::string>& toccate);
    // The stream entry `id_entry` has been handled (shown, applied or dropped): the feed may
    // move its cursor past it. Not emitted for the snapshot restore.
    void voce_gestita(const QString& id_entry);

private:
    struct MessaggioInCoda {
        json surebet;
        QString id_entry;
        bool catch_up = false;
    };
    // What a batch leaves for its end.
    struct Lotto {
        std::vector<std::string> nuove; // in creation order
        std::vector<std::string> toccate;
        // The same, to look keys up.
        std::unordered_set<std::string> insieme_nuove;
        std::unordered_set<std::string> insieme_toccate;
        std::vector<json> da_notificare;
    };
    // The settings a refresh reads, read once when many rows are refreshed together.
    struct Impostazioni {
        bool preferenza = true;
        double budget = 100.0;
        bool protezione = true;
        double precisione = 1.0;
        double soglia_profitto = 0.0;
        bool solo_inizio_vicino = false;
        bool solo_conti_attivi = false;
        double eta_massima_s = 0.0; // 0: every price, however old
        bool rimanda_ricerca = false;
    };

    void smaltisci_coda();
    void apri_lotto(Lotto& lotto);
    void chiudi_lotto(Lotto& lotto);
    void gestisci_messaggio(const json& surebet, const QString& id_entry, bool catch_up,
                            bool ripristino);
    void gestisci_completa(const json& surebet, const std::string& chiave, bool ripristino);
    RigaTabellone& crea_riga(const std::string& chiave, const json& surebet, bool ripristino);
    void notifica_se_nuova(const RigaTabellone& r, bool nuova, bool ripristino);
    void applica_rischio(RigaTabellone& r, const json& gambe_tolte, const json& quote_attuali,
                         const json& stato_linee);
    Impostazioni impostazioni() const;
    // Refreshes one row; true when its legs or alternatives changed in number.
    bool aggiorna(RigaTabellone& r, const Impostazioni& imp, double adesso);
    bool filtri_surebet(RigaTabellone& r, bool decodificata);
    // Fills the row's per-leg maximum stakes; true when some leg has one.
    bool massimi_delle_gambe(RigaTabellone& r) const;
    // Every leg on a bookmaker where the user holds an account that is neither limited nor closed.
    bool su_conti_attivi(const RigaTabellone& r) const;
    // Holds the leg that goes furthest over its account's maximum at that maximum.
    void rispetta_massimi(RigaTabellone& r, double precisione);
    void ricalcola_e_annuncia(RigaTabellone& r);
    void conta();
    // The oldest leg's price is older than `eta_massima_s` (0: never).
    bool quote_vecchie(const RigaTabellone& r, double eta_massima_s, double adesso) const;
    static void cerca(RigaTabellone& r);

    Dipendenze dip_;
    std::map<std::string, RigaTabellone> righe_;
    std::map<std::uint64_t, RigaTabellone*> per_numero_;
    std::uint64_t prossimo_numero_ = 1;
    int conteggio_ = 0;
    // Some row may still wait for its best stakes.
    mutable bool ricerche_in_attesa_ = false;
    // Grows each time the settings of the surebet filters differ from the last refresh's.
    std::uint64_t generazione_filtri_ = 1;
    json filtri_visti_;
    std::string ricerca_; // folded
    Lotto* lotto_ = nullptr;
    std::deque<MessaggioInCoda> coda_;
    QTimer turno_;
};

} // namespace quillmere::board
