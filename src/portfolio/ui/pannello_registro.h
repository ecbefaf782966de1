#pragma once

#include "portfolio/documento.h"
#include "portfolio/esportazione_csv.h"
#include "portfolio/registro/righe_registro.h"
#include "portfolio/registro/rilascio_documenti.h"
#include "portfolio/ui/messaggi_portafoglio.h"
#include "portfolio/ui/segui_tema.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <QString>
#include <QWidget>

class QDateEdit;
class QDialog;
class QLabel;
class QPushButton;
class QTableView;

namespace quillmere::settlement {
class FontiRisultati;
}

namespace quillmere::portfolio {

class Archivio;
class GraficoPnl;
class ModelloRegistro;

// What the register asks of the user besides its message boxes; left empty, the real dialogs.
// The result sources of one search, for the configuration at that moment.
using FabbricaFonti = std::function<std::unique_ptr<settlement::FontiRisultati>(
    const nlohmann::ordered_json& config)>;

struct InterazioniRegistro {
    MessaggiPortafoglio messaggi;
    // Runs a modal dialog; true when accepted.
    std::function<bool(QDialog& dialogo)> esegui_dialogo;
    // The file to export to, empty to cancel; it starts in the user's documents folder.
    std::function<QString(QWidget* parent)> file_csv;
    std::function<QString(QWidget* parent)> file_xlsx;
    // How the CSV is written; nothing to cancel. Preselected from the system's locale.
    std::function<std::optional<FormatoCsv>(QWidget* parent)> formato_csv;
};

// The register: sessions of a period with their result, P&L and legs, and the actions on them.
// Every change is one locked update of the current file.
class PannelloRegistro final : public QWidget {
    Q_OBJECT
public:
    // `fonti` makes the result sources of each online search (none: the search finds nothing).
    PannelloRegistro(Archivio& archivio, nlohmann::ordered_json& config, FabbricaFonti fonti = {},
                     QWidget* parent = nullptr, InterazioniRegistro interazioni = {});
    ~PannelloRegistro() override;

    bool is_dirty() const { return false; }
    bool salva() { return true; }
    void discard() { ricarica(); }
    void ricarica() { _ricarica(); }
    void ricarica(nlohmann::ordered_json& config);
    void aggiorna_stato_sync(const QString& testo);

    QTableView* tabella() const { return tabella_; }
    ModelloRegistro* modello() const { return modello_; }
    QDateEdit* data_da() const { return data_da_; }
    QDateEdit* data_a() const { return data_a_; }
    QLabel* badge_realizzato() const { return lbl_badge_; }
    QLabel* dettaglio_realizzato() const { return lbl_dettaglio_; }
    QLabel* stato_sync() const { return lbl_sync_; }
    QPushButton* bottone(const QString& testo) const;
    GraficoPnl* grafico() const { return grafico_; }
    QPushButton* bottone_grafico() const { return btn_grafico_; }
    const std::vector<std::string>& id_righe() const { return id_righe_; }
    CriteriRegistro criteri() const;

    void imposta_filtro(const QString& chiave);
    void _on_header_clicked(int colonna);
    void seleziona_riga(int riga);
    // Shows a session (all states, its creation day inside the period) and selects it; false
    // when it is gone or hidden.
    bool mostra_sessione(const std::string& id);

    void _auto_liquida();
    void _ritenta_auto();
    void _manuale();
    void _modifica_gamba();
    void _elimina();
    // The sessions shown, one per row, and their legs in "<nome>_gambe.csv" beside them.
    void esporta_csv();
    // The sessions shown, their legs, the movements and statistics of the period.
    void esporta_excel();

Q_SIGNALS:
    void dati_cambiati();
    // The statistics and the cash statement of the portfolio, pages of their own.
    void apri_statistiche();
    void apri_movimenti();

protected:
    void changeEvent(QEvent* evento) override;

private:
    void costruisci();
    void costruisci_tabella();
    QWidget* costruisci_azioni();
    void _ricarica();
    // Shows the document of the last reload (sort and filter clicks reuse it).
    void riempi();
    // The P&L badge, its detail line and the chart of the period.
    void mostra_realizzato(const Documento& documento, const CriteriRegistro& c,
                           const std::string& tema);
    void _sync_btn_elimina();
    std::optional<std::string> _sessione_selezionata();
    // The selected session, or none after telling the user to select one.
    std::optional<std::string> sessione_o_avviso();
    // The session `id` of `documento`, or none after telling the user it is gone.
    const Documento* trova_o_avviso(const Documento& documento, const std::string& id);
    // Runs `azione`; a failure is shown to the user and gives false.
    bool riuscito(const std::function<void()>& azione);
    bool esegui(QDialog& dialogo);
    std::unique_ptr<settlement::FontiRisultati> crea_fonti() const;
    void dopo_modifica();
    // The document of the last reload with only the sessions shown, in their order.
    Documento documento_mostrato() const;
    QString titolo() const;

    Archivio& archivio_;
    nlohmann::ordered_json* config_;
    FabbricaFonti fonti_;
    InterazioniRegistro interazioni_;
    std::string filtro_ = "tutte";
    int colonna_ = COL_DATA;
    bool discendente_ = true;
    std::shared_ptr<const Documento> documento_;
    // Counts the documents loaded, so that what was worked out from one is not redone.
    std::uint64_t generazione_ = 0;
    std::tuple<std::uint64_t, base::Istante, base::Istante, std::string> testa_fatta_;
    std::tuple<std::uint64_t, base::Istante, base::Istante, std::string> filtro_fatto_;
    std::vector<std::size_t> filtrate_;
    RilascioDocumenti rilascio_;
    std::vector<std::string> id_righe_;
    bool larghezza_gambe_fatta_ = false;

    QLabel* lbl_badge_ = nullptr;
    QLabel* lbl_dettaglio_ = nullptr;
    QLabel* lbl_sync_ = nullptr;
    QDateEdit* data_da_ = nullptr;
    QDateEdit* data_a_ = nullptr;
    std::vector<QPushButton*> filtri_;
    QPushButton* btn_chiudi_ = nullptr;
    QPushButton* btn_ritenta_ = nullptr;
    QPushButton* btn_mano_ = nullptr;
    QPushButton* btn_modifica_ = nullptr;
    QPushButton* btn_elimina_ = nullptr;
    QPushButton* btn_csv_ = nullptr;
    QPushButton* btn_excel_ = nullptr;
    GraficoPnl* grafico_ = nullptr;
    QPushButton* btn_grafico_ = nullptr;
    ModelloRegistro* modello_ = nullptr;
    QTableView* tabella_ = nullptr;
    std::string tema_;
    SeguiTema segui_tema_;
};

} // namespace quillmere::portfolio
