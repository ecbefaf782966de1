#pragma once

#include "copertura/copertura_emergenza.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>
#include <QString>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace quillmere::portfolio {
class Archivio;
}

namespace quillmere::board {

class FinestraCoperturaEmergenza;

// What the mark-played dialog recorded for a cover.
struct CoperturaSegnata {
    double quota = 0.0;
    double stake = 0.0;
};

struct SegnaCopertura {
    json surebet;
    std::string esito;
    std::string bookmaker;
    double quota = 0.0;
    double stake = 0.0;
    double commissione = 0.0; // percent, of the cover's bookmaker
};

// What the window does outside itself; left empty, the real dialogs, boxes and browser.
struct AzioniCopertura {
    // Runs the mark-played dialog; the recorded values, or nothing when cancelled.
    std::function<std::optional<CoperturaSegnata>(QWidget* parent, const SegnaCopertura&)> segna;
    // An information box, or a warning when `avviso`.
    std::function<void(QWidget* parent, const QString& titolo, const QString& testo, bool avviso)>
        messaggio;
    std::function<bool(const std::string& url)> apri_url;
    // Runs the window (modal by default).
    std::function<void(FinestraCoperturaEmergenza& finestra)> esegui;
};

// Tells, for a surebet with one leg already placed, where and how much to stake on each
// outcome still to cover so that every outcome returns the same, and records each cover.
class FinestraCoperturaEmergenza final : public QDialog {
    Q_OBJECT
public:
    // Covers are recorded in `archivio` unless `azioni.segna` records them.
    FinestraCoperturaEmergenza(portfolio::Archivio& archivio, DatiCopertura dati,
                               QWidget* parent = nullptr, AzioniCopertura azioni = {});

    QLabel* lbl_titolo() const { return lbl_titolo_; }
    QDoubleSpinBox* spin_stake() const { return spin_stake_; }
    QDoubleSpinBox* spin_quota() const { return spin_quota_; }
    QLabel* lbl_risultato() const { return lbl_risultato_; }
    int numero_righe() const { return static_cast<int>(righe_.size()); }
    const std::string& esito_riga(int i) const { return righe_.at(i).esito; }
    QComboBox* combo_riga(int i) const { return righe_.at(i).combo; }
    QLabel* lbl_stake_riga(int i) const { return righe_.at(i).lbl_stake; }
    QPushButton* bottone_apri_riga(int i) const { return righe_.at(i).apri; }
    QPushButton* bottone_segna_riga(int i) const { return righe_.at(i).segna; }
    const CalcoloCopertura& calcolo() const { return calcolo_; }

    // The option selected in a row, or nothing.
    std::optional<json> opzione_selezionata(int riga) const;
    // The anchor's real odds net of its bookmaker's commission.
    double quota_ancora_netta() const;

Q_SIGNALS:
    void copertura_registrata();

public Q_SLOTS:
    void _ricalcola();
    void apri_riga(int riga);
    void segna_riga(int riga);

private:
    struct Riga {
        int indice_gamba = 0;
        std::string esito;
        QComboBox* combo = nullptr;
        QLabel* lbl_stake = nullptr;
        QPushButton* apri = nullptr;
        QPushButton* segna = nullptr;
    };

    void riempi_combo(QComboBox* combo, const json& opzioni);
    void mostra_messaggio(const QString& testo, bool avviso);

    portfolio::Archivio& archivio_;
    DatiCopertura dati_;
    AzioniCopertura azioni_;
    QLabel* lbl_titolo_;
    QDoubleSpinBox* spin_stake_;
    QDoubleSpinBox* spin_quota_;
    QLabel* lbl_risultato_;
    std::vector<Riga> righe_;
    CalcoloCopertura calcolo_;
};

// Opens the window for a clicked leg (showing the refusal instead when there is one), with
// the portfolio read once now. `registrata` runs at every cover recorded. True when the
// window was shown.
bool apri_finestra_copertura(portfolio::Archivio& archivio, QWidget* parent,
                             const RichiestaCopertura& richiesta,
                             const std::function<void()>& registrata, AzioniCopertura azioni = {});

} // namespace quillmere::board
