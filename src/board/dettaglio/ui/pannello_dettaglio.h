#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace quillmere::base {
class EtichettaTroncata;
}

namespace quillmere::board {

// Odds-change state of one (outcome, bookmaker) pair, as the row refresh keeps it.
struct VariazioneQuota {
    QString display; // "▲ 2.05", "▼ 1.90" or empty
    std::optional<double> ultima_quota_vista;
};
using VariazioniQuota = std::map<std::pair<std::string, std::string>, VariazioneQuota>;

// How long ago the board last saw a price ("12s"); `vecchia` past the warning threshold.
struct EtaQuota {
    QString testo;
    bool vecchia = false;
};
using EtaQuote = std::map<std::pair<std::string, std::string>, EtaQuota>;

// What the main window hands to the panel for one surebet.
struct DatiDettaglio {
    std::string match;
    QString meta;
    // Stake result: `gambe` with esito, quota, bookmaker, stake, escluso_ritiro; budget_reale,
    // ritorno_garantito, profitto_reale, profitto_reale_pct.
    nlohmann::ordered_json risultato = nlohmann::ordered_json::object();
    std::string mercato;
    int decimali = 0;
    std::map<int, QString> consiglio;
    std::vector<bool> tolta_per_indice;
    VariazioniQuota variazioni_quota;
    EtaQuote eta_quote;
    bool roi_ottimizzato = false;
    std::string sport;
    bool copertura_su_scoperta = true;
    std::set<std::string> esiti_da_coprire;
    std::set<int> indici_quota_manuale;
    // Leg index to a line under its stake: "fissato" for a stake the user fixed, the account's
    // maximum where one is set ("max 40,00 €").
    std::map<int, QString> note_stake;
};

// Colours of the detail panel for a theme (role -> colour or style-sheet fragment).
using ColoriDettaglio = std::function<std::map<std::string, QString>(const QString& tema)>;
// Puts a bookmaker's logo and label on a table cell.
using ApplicaItemBook = std::function<void(QTableWidgetItem* item, const std::string& chiave)>;

inline constexpr double SOGLIA_ROI_ANOMALO_PCT = 8.0;
// Tooltip of a leg whose price the last scrape did not find, on the board and in the panel.
inline constexpr const char* TOOLTIP_GAMBA_TOLTA =
    "Fuori surebet: quota non trovata nello scrape di questo giro. Il book puo' ancora offrire "
    "lo stesso mercato con quote diverse.";

// The plan of play of the selected surebet. It computes nothing of its own and reports the
// user's actions as signals carrying the leg index.
class PannelloDettaglio final : public QWidget {
    Q_OBJECT
public:
    PannelloDettaglio(ColoriDettaglio colori, ApplicaItemBook applica_book = {},
                      QWidget* parent = nullptr);

    void mostra(const DatiDettaglio& dati);
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
    void mostra_vuoto();
    // Only the legs' price ages, as they tick: the rest of the panel (focus, buttons) stays.
    void aggiorna_eta(const DatiDettaglio& dati);
    void set_tema(const QString& tema);
    void set_roi_ottimizzato(bool ottimizzato);

    // Exposed for the main window's tests and for screenshots.
    QTableWidget* tabella() const { return tabella_; }
    QLabel* lbl_vuoto() const { return lbl_vuoto_; }
    QWidget* corpo() const { return corpo_; }
    base::EtichettaTroncata* lbl_titolo() const { return lbl_titolo_; }
    QLabel* lbl_roi_badge() const { return lbl_roi_badge_; }
    QLabel* lbl_nota_ottimizzazione() const { return lbl_nota_ottimizzazione_; }
    QLabel* lbl_avviso_regolamento() const { return lbl_avviso_regolamento_; }
    QLabel* lbl_avviso_roi() const { return lbl_avviso_roi_; }
    QFrame* banner_quote_manuali() const { return banner_manuali_; }
    QLabel* lbl_footer() const { return lbl_footer_; }
    QLabel* valore_card(int indice) const { return valori_card_.at(indice); }
    // The action buttons of one leg, in order ("Apri book", "Segna", the coverage button).
    std::vector<QPushButton*> bottoni_gamba(int riga) const;

Q_SIGNALS:
    void apri_book(int indice);
    void segna_giocata(int indice);
    void copri_gamba_chiusa(int indice);
    void modifica_quota_manuale(int indice);
    void ripristina_quote_manuali();
    // A double click on a leg's stake: the user fixes what the bookmaker accepted.
    void modifica_stake_fisso(int indice);

private:
    QWidget* crea_azioni(int indice, bool tolta, bool con_copertura);
    // The pieces of `mostra`: the two warnings, title and figures, one row per leg, widths.
    void mostra_avviso_regolamento(const std::string& sport, const nlohmann::ordered_json& gambe);
    void mostra_avviso_roi(double pct);
    void mostra_riepilogo(const DatiDettaglio& dati);
    void riempi_riga(int indice, const nlohmann::ordered_json& gamba, const DatiDettaglio& dati,
                     double divisore);
    QTableWidgetItem* item_quota(const nlohmann::ordered_json& gamba, bool tolta, bool manuale,
                                 const VariazioneQuota& variazione) const;
    QTableWidgetItem* item_consiglio(const QString& consiglio) const;
    void adatta_colonne();

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    struct EtaRiga {
        std::string esito;
        std::string book;
        QString etichetta;
        bool tolta = false;
    };
    // The leg's buttons, a coverage button kept hidden until it is needed included.
    std::vector<QPushButton*> tutti_i_bottoni(int riga) const;
    void scrivi_eta(QTableWidgetItem* item, const EtaRiga& riga, const DatiDettaglio& dati) const;

    // A colour of the theme's palette; invalid when the palette lacks it.
    QColor colore(const char* ruolo) const;
    void stile_avviso(QLabel* label, const char* bg, const char* fg, const char* bordo);
    void applica_stile_bottoni();

    ColoriDettaglio colori_;
    ApplicaItemBook applica_book_;
    QString tema_ = QStringLiteral("notte");
    std::map<std::string, QString> palette_;
    int decimali_ = 0;
    std::vector<EtaRiga> eta_righe_; // per table row
    bool copertura_su_scoperta_ = true;

    QLabel* lbl_vuoto_;
    QWidget* corpo_;
    base::EtichettaTroncata* lbl_titolo_;
    QLabel* lbl_meta_;
    QLabel* lbl_roi_badge_;
    QLabel* lbl_nota_ottimizzazione_;
    QLabel* lbl_avviso_regolamento_;
    QLabel* lbl_avviso_roi_;
    std::vector<QFrame*> card_;
    std::vector<QLabel*> valori_card_;
    std::vector<QLabel*> didascalie_card_;
    QLabel* lbl_piano_;
    QFrame* banner_manuali_;
    QTableWidget* tabella_;
    QLabel* lbl_footer_;
};

} // namespace quillmere::board
