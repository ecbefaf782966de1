#include "portfolio/ui/pannello_impostazioni_puntate.h"

#include "base/bookmaker/catalogo_bookmaker.h"
#include "base/commissione.h"
#include "base/lettura_config.h"
#include "base/ui/casella_decimale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace quillmere::portfolio {

namespace {

// Only an explicit Yes returns true. No is the default button, so pressing Enter at once keeps the
// protection on, and closing the dialog counts as a refusal.
bool chiedi_conferma_protezione(QWidget* parent) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Togliere il limite sulle puntate?"),
                    QStringLiteral("Su eventi rischiosi l'app potrà suggerire importi più alti del "
                                   "tetto di sicurezza.\n\nPuoi rischiare di più e i book possono "
                                   "limitarti il conto.\n\nVuoi spegnere comunque?"),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

PannelloImpostazioniPuntate::PannelloImpostazioniPuntate(nlohmann::ordered_json& config,
                                                         QWidget* parent)
    : QWidget(parent)
    , config_(&config)
    , chk_preferisci_conti_(new QCheckBox(QStringLiteral("Usa prima i book dei miei Conti")))
    , chk_protezione_(
          new QCheckBox(QStringLiteral("Limita la puntata su eventi a rischio (consigliata)")))
    , chk_chiedi_dopo_click_(
          new QCheckBox(QStringLiteral("Chiedi di segnare la giocata al ritorno")))
    , chk_copertura_scoperta_(new QCheckBox(QStringLiteral("Copertura di emergenza")))
    , combo_commissione_(new QComboBox)
    , spin_commissione_(new base::CasellaDecimale)
    , conferma_(chiedi_conferma_protezione) {
    setObjectName(QStringLiteral("labConfigSubPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 8, 4, 8);
    layout->setSpacing(12);
    auto* intro = new QLabel(QStringLiteral(
        "Come gestisci le puntate. Le modifiche valgono subito. "
        "Il budget si imposta nella barra in alto; la precisione degli stake resta nel "
        "file di configurazione (precisione_stake_euro)."));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* form = new QFormLayout;
    form->setSpacing(10);
    chk_preferisci_conti_->setToolTip(
        QStringLiteral("A parita' di quota, mette in evidenza i bookmaker su cui hai gia' un conto "
                       "(anche con saldo 0)."));
    form->addRow(chk_preferisci_conti_);
    chk_protezione_->setToolTip(
        QStringLiteral("Su sport o campionati delicati non suggerisce piu' del tetto di sicurezza, "
                       "anche se il budget in alto e' piu' alto. Per spegnerla serve conferma."));
    form->addRow(chk_protezione_);
    auto* nota = new QLabel(
        QStringLiteral("Lascia attiva: evita di puntare troppo dove i book possono limitarti."));
    nota->setWordWrap(true);
    form->addRow(nota);
    chk_chiedi_dopo_click_->setToolTip(
        QStringLiteral("Dopo aver aperto il book, al rientro nell'app propone «Segna giocata» "
                       "(puoi annullare)."));
    form->addRow(chk_chiedi_dopo_click_);
    chk_copertura_scoperta_->setToolTip(
        QStringLiteral("Tasto rosso sulle gambe ancora da piazzare, se ne hai gia' segnata almeno "
                       "una. Disattiva = vecchio comportamento."));
    form->addRow(chk_copertura_scoperta_);

    combo_commissione_->setObjectName(QStringLiteral("labComboCommissione"));
    combo_commissione_->setMaxVisibleItems(15);
    for (const auto& voce : BOOKMAKER_SELEZIONABILI()) {
        combo_commissione_->addItem(QString::fromStdString(voce.etichetta),
                                    QString::fromStdString(voce.chiave));
    }
    spin_commissione_->setObjectName(QStringLiteral("labSpinCommissione"));
    spin_commissione_->setRange(0.0, 99.99);
    spin_commissione_->setDecimals(2);
    spin_commissione_->setSingleStep(0.5);
    spin_commissione_->setSuffix(QStringLiteral(" %"));
    const QString aiuto = QStringLiteral(
        "Sugli exchange la vincita netta e' pagata meno la commissione: stake, profitto e ROI "
        "vengono calcolati sulla quota netta 1 + (quota − 1) × (1 − commissione).\n"
        "0 = bookmaker normale.");
    combo_commissione_->setToolTip(aiuto);
    spin_commissione_->setToolTip(aiuto);
    auto* riga_commissione = new QHBoxLayout;
    riga_commissione->addWidget(combo_commissione_, 1);
    riga_commissione->addWidget(spin_commissione_);
    form->addRow(QStringLiteral("Commissione exchange:"), riga_commissione);
    layout->addLayout(form);
    layout->addStretch(1);

    connect(chk_preferisci_conti_, &QCheckBox::toggled, this, [this](bool v) {
        if (!guardia_) {
            Q_EMIT preferisci_conti_toggled(v);
        }
    });
    connect(chk_protezione_, &QCheckBox::toggled, this,
            &PannelloImpostazioniPuntate::_on_protezione_toggled);
    connect(chk_chiedi_dopo_click_, &QCheckBox::toggled, this, [this](bool v) {
        if (!guardia_) {
            Q_EMIT chiedi_dopo_click_toggled(v);
        }
    });
    connect(chk_copertura_scoperta_, &QCheckBox::toggled, this, [this](bool v) {
        if (!guardia_) {
            Q_EMIT copertura_scoperta_toggled(v);
        }
    });
    connect(combo_commissione_, &QComboBox::currentIndexChanged, this,
            [this] { mostra_commissione(); });
    connect(spin_commissione_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!guardia_) {
            Q_EMIT commissione_cambiata(combo_commissione_->currentData().toString(), v);
        }
    });
    ricarica();
}

void PannelloImpostazioniPuntate::ricarica(nlohmann::ordered_json& config) {
    config_ = &config;
    ricarica();
}

void PannelloImpostazioniPuntate::ricarica() {
    guardia_ = true;
    const auto& c = *config_;
    chk_preferisci_conti_->setChecked(base::leggi_bool(c, "preferisci_book_conti"));
    chk_protezione_->setChecked(base::leggi_bool(c, "protezione_puntate_attiva"));
    chk_chiedi_dopo_click_->setChecked(base::leggi_bool(c, "portafoglio_chiedi_dopo_click"));
    chk_copertura_scoperta_->setChecked(base::leggi_bool(c, "copertura_emergenza_su_scoperta"));
    guardia_ = false;
    mostra_commissione();
}

void PannelloImpostazioniPuntate::mostra_commissione() {
    const bool prima = guardia_;
    guardia_ = true;
    spin_commissione_->setValue(base::commissione_book(
        *config_, combo_commissione_->currentData().toString().toStdString()));
    guardia_ = prima;
}

// Turning the protection on needs no question, as the || stops before conferma_ is called. Turning
// it off asks first: on yes the signal carries false, on no the switch returns to on and nobody
// outside hears of it.
void PannelloImpostazioniPuntate::_on_protezione_toggled(bool attivo) {
    if (guardia_) {
        return;
    }
    if (attivo || conferma_(this)) {
        Q_EMIT protezione_puntate_toggled(attivo);
        return;
    }
    // The box is already unticked while the question is open, so a refusal has to tick it again.
    // That emits toggled once more, and without the guard it would announce protection "on"
    // although it never went off.
    guardia_ = true;
    chk_protezione_->setChecked(true);
    guardia_ = false;
}

} // namespace quillmere::portfolio
