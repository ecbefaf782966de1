#include "portfolio/ui/pannello_impostazioni_alert.h"

#include "base/campi_json.h"
#include "base/lettura_config.h"
#include "base/ui/casella_decimale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quillmere::portfolio {

namespace {

// The label is created without a parent; adding it to the form layout gives it one, and with it an
// owner. The font is changed on a copy, since a widget's font takes effect only through setFont.
QLabel* sezione(const QString& testo) {
    auto* l = new QLabel(testo);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

PannelloImpostazioniAlert::PannelloImpostazioniAlert(nlohmann::ordered_json& config, Suoni suoni,
                                                     QWidget* parent)
    : QWidget(parent)
    , config_(&config)
    , suoni_(std::move(suoni))
    , chk_audio_(new QCheckBox(QStringLiteral("Suono quando arriva una surebet nuova")))
    , combo_suono_(new QComboBox)
    , chk_browser_(new QCheckBox(QStringLiteral("Apri i book nel browser (solo surebet nuova)")))
    , spin_soglia_(new base::CasellaDecimale)
    , chk_niche_(new QCheckBox(QStringLiteral("Nascondi sport rischiosi")))
    , spin_freschezza_(new QSpinBox)
    , spin_evidenza_(new QSpinBox)
    , chk_inizio_vicino_(new QCheckBox)
    , chk_conti_attivi_(new QCheckBox(QStringLiteral("Solo bookmaker con conto attivo")))
    , spin_inizio_vicino_(new QSpinBox)
    , spin_quote_vecchie_(new QSpinBox)
    , chk_notifica_(
          new QCheckBox(QStringLiteral("Notifica sul desktop (evento, profitto, book)"))) {
    setObjectName(QStringLiteral("labConfigSubPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 8, 4, 8);
    layout->setSpacing(12);

    auto* intro =
        new QLabel(QStringLiteral("Avvisi e cosa vedi in lista. Le modifiche valgono subito."));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* form = new QFormLayout;
    form->setSpacing(10);
    form->addRow(sezione(QStringLiteral("Notifiche")));
    form->addRow(chk_audio_);
    for (const auto& [id, etichetta] : suoni_) {
        combo_suono_->addItem(etichetta, id);
    }
    form->addRow(QStringLiteral("Quale suono:"), combo_suono_);
    form->addRow(chk_browser_);
    form->addRow(chk_notifica_);
    form->addRow(sezione(QStringLiteral("Lista surebet")));
    spin_soglia_->setRange(0.0, 100.0);
    spin_soglia_->setDecimals(1);
    spin_soglia_->setSuffix(QStringLiteral(" %"));
    form->addRow(QStringLiteral("Mostra solo surebet sopra:"), spin_soglia_);
    form->addRow(chk_inizio_vicino_);
    spin_inizio_vicino_->setRange(1, 24 * 60);
    spin_inizio_vicino_->setSuffix(QStringLiteral(" min"));
    spin_inizio_vicino_->setToolTip(QStringLiteral(
        "Gli eventi che iniziano entro questo tempo hanno un orologio accanto alla data."));
    form->addRow(QStringLiteral("Evento vicino se inizia entro:"), spin_inizio_vicino_);
    chk_conti_attivi_->setToolTip(
        QStringLiteral("Mostra solo le surebet le cui gambe sono tutte su bookmaker dove hai un "
                       "conto con stato Attivo (in Conti)."));
    form->addRow(chk_conti_attivi_);
    spin_quote_vecchie_->setRange(0, 24 * 60);
    spin_quote_vecchie_->setSuffix(QStringLiteral(" min"));
    spin_quote_vecchie_->setSpecialValueText(QStringLiteral("mai"));
    spin_quote_vecchie_->setToolTip(
        QStringLiteral("Nasconde le surebet la cui gamba con la quota confermata da più tempo "
                       "supera questi minuti. 0 = mostra tutte."));
    form->addRow(QStringLiteral("Nascondi quote più vecchie di:"), spin_quote_vecchie_);
    chk_niche_->setToolTip(QStringLiteral(
        "Nasconde le surebet su sport o campionati dove i book possono limitarti il conto. "
        "Il limite sull'importo da puntare si regola in Impostazioni → Puntate."));
    form->addRow(chk_niche_);
    spin_freschezza_->setRange(1, 120);
    spin_freschezza_->setSuffix(QStringLiteral(" min"));
    spin_freschezza_->setToolTip(
        QStringLiteral("Oltre questa età la quota di una gamba si colora come avviso: "
                       "potrebbe non essere più disponibile dal book."));
    form->addRow(QStringLiteral("Quota vecchia dopo:"), spin_freschezza_);
    spin_evidenza_->setRange(0, 120);
    spin_evidenza_->setSuffix(QStringLiteral(" s"));
    spin_evidenza_->setSpecialValueText(QStringLiteral("Mai"));
    spin_evidenza_->setToolTip(
        QStringLiteral("Per quanto una surebet appena arrivata resta evidenziata in lista."));
    form->addRow(QStringLiteral("Evidenzia le nuove per:"), spin_evidenza_);
    layout->addLayout(form);
    layout->addStretch(1);

    connect(chk_audio_, &QCheckBox::toggled, this, &PannelloImpostazioniAlert::audio_toggled);
    // Only a choice of the user emits, never a programmatic change of the index.
    connect(combo_suono_, &QComboBox::activated, this,
            &PannelloImpostazioniAlert::suono_selezionato);
    connect(chk_browser_, &QCheckBox::toggled, this, &PannelloImpostazioniAlert::browser_toggled);
    connect(spin_soglia_, &QDoubleSpinBox::valueChanged, this,
            &PannelloImpostazioniAlert::soglia_cambiata);
    connect(chk_niche_, &QCheckBox::toggled, this, &PannelloImpostazioniAlert::niche_toggled);
    connect(spin_freschezza_, &QSpinBox::valueChanged, this,
            &PannelloImpostazioniAlert::freschezza_cambiata);
    connect(spin_evidenza_, &QSpinBox::valueChanged, this,
            &PannelloImpostazioniAlert::evidenza_cambiata);
    connect(chk_inizio_vicino_, &QCheckBox::toggled, this,
            &PannelloImpostazioniAlert::inizio_vicino_toggled);
    connect(chk_conti_attivi_, &QCheckBox::toggled, this,
            &PannelloImpostazioniAlert::conti_attivi_toggled);
    connect(chk_notifica_, &QCheckBox::toggled, this,
            &PannelloImpostazioniAlert::notifica_desktop_toggled);
    connect(spin_quote_vecchie_, &QSpinBox::valueChanged, this,
            &PannelloImpostazioniAlert::quote_vecchie_cambiate);
    connect(spin_inizio_vicino_, &QSpinBox::valueChanged, this, [this](int minuti) {
        testo_inizio_vicino();
        Q_EMIT minuti_inizio_vicino_cambiati(minuti);
    });

    ricarica();
}

// Points the panel at another configuration object before reading it; from here on the old object
// is no longer used.
void PannelloImpostazioniAlert::ricarica(nlohmann::ordered_json& config) {
    config_ = &config;
    ricarica();
}

void PannelloImpostazioniAlert::ricarica() {
    const auto& c = *config_;
    const QSignalBlocker b1(chk_audio_);
    const QSignalBlocker b2(combo_suono_);
    const QSignalBlocker b3(chk_browser_);
    const QSignalBlocker b4(spin_soglia_);
    const QSignalBlocker b5(chk_niche_);
    const QSignalBlocker b6(spin_freschezza_);
    const QSignalBlocker b7(spin_evidenza_);
    const QSignalBlocker b8(chk_inizio_vicino_);
    const QSignalBlocker b9(spin_inizio_vicino_);
    const QSignalBlocker b10(chk_notifica_);
    const QSignalBlocker b11(chk_conti_attivi_);
    const QSignalBlocker b12(spin_quote_vecchie_);
    // An older file lacks the key: off.
    spin_quote_vecchie_->setValue(
        static_cast<int>(numero_campo(c, "nascondi_quote_vecchie_minuti").value_or(0.0)));
    chk_conti_attivi_->setChecked(vero_campo(c, "solo_conti_attivi"));
    chk_notifica_->setChecked(base::leggi_bool(c, "notifica_desktop_attiva"));
    chk_audio_->setChecked(base::leggi_bool(c, "audio_attivo"));
    const QString suono = QString::fromStdString(base::leggi_testo(c, "suono_notifica"));
    const int indice = combo_suono_->findData(suono);
    combo_suono_->setCurrentIndex(indice >= 0 ? indice : 0);
    chk_browser_->setChecked(base::leggi_bool(c, "apri_browser_automatico"));
    spin_soglia_->setValue(base::leggi_numero(c, "soglia_profitto_minimo_locale"));
    chk_niche_->setChecked(base::leggi_bool(c, "nascondi_niche_sport"));
    spin_freschezza_->setValue(static_cast<int>(base::leggi_intero(c, "soglia_freschezza_minuti")));
    spin_evidenza_->setValue(static_cast<int>(base::leggi_intero(c, "evidenza_nuove_secondi")));
    chk_inizio_vicino_->setChecked(base::leggi_bool(c, "solo_inizio_vicino"));
    spin_inizio_vicino_->setValue(static_cast<int>(base::leggi_intero(c, "inizio_vicino_minuti")));
    testo_inizio_vicino();
}

// Only the enabled state and the tooltip change. The check mark stays as loaded, so the user's
// choice is kept while the switch cannot be used.
void PannelloImpostazioniAlert::imposta_notifica_disponibile(bool disponibile) {
    chk_notifica_->setEnabled(disponibile);
    chk_notifica_->setToolTip(
        disponibile ? QStringLiteral("Un avviso del sistema per ogni surebet nuova; un click "
                                     "porta in primo piano la finestra sulla sua riga.")
                    : QStringLiteral("Questo desktop non ha un'area di notifica: la notifica "
                                     "di sistema non è disponibile."));
}

void PannelloImpostazioniAlert::testo_inizio_vicino() {
    chk_inizio_vicino_->setText(
        QStringLiteral("Solo eventi che iniziano entro %1 min").arg(spin_inizio_vicino_->value()));
}

} // namespace quillmere::portfolio
