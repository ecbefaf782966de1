/*
 * Lets the user choose the site that results come from, an optional API key and the match
 * similarity threshold, and holds the edits until they are saved. The widgets are compared with
 * snapshot_, the values as last loaded or saved, and each change of the answer is announced
 * through dirty_cambiato. Edits reach the configuration only in salva, so discard can simply read
 * it again. Both ricarica and salva renew the snapshot before calling aggiorna_dirty, an order
 * that the dirty state depends on.
 */
#include "portfolio/ui/pannello_impostazioni_esiti.h"

#include "base/lettura_config.h"
#include "base/testo.h"
#include "base/ui/casella_decimale.h"
#include "base/ui/pannello_config.h"

#include <cmath>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quillmere::portfolio {

namespace {

// One entry of the source list: the text shown and the key written to the configuration. The key
// points to a string literal, so it needs no owner.
struct Fonte {
    QString etichetta;
    const char* chiave;
};

// "auto" has to stay first, because ricarica falls back to index 0 when the configured key is not
// in the list.
std::vector<Fonte> fonti() {
    return {
        {QStringLiteral("Auto — più siti (consigliato)"), "auto"},
        {QStringLiteral("Solo ") + QString::fromUtf8(NOME_SITO_DIRETTA), "diretta"},
        {QStringLiteral("Solo Livescore"), "livescore"},
        {QStringLiteral("Solo FotMob"), "fotmob"},
        {QStringLiteral("Solo Sofascore"), "sofascore"},
        {QStringLiteral("Solo AiScore"), "aiscore"},
        {QStringLiteral("Solo Futbol24"), "futbol24"},
        {QStringLiteral("Solo Scoremer"), "scoremer"},
        {QStringLiteral("Solo API-Sports"), "apisports"},
        {QStringLiteral("Solo RapidAPI"), "rapidapi"},
    };
}

} // namespace

// mostra_titolo is for use as a panel of its own, with a heading and wider margins; without it the
// object name changes too, so style sheets can tell the two forms apart. With mostra_bottone
// false, btn_salva_ stays null and saving is left to a call of salva.
PannelloImpostazioniEsiti::PannelloImpostazioniEsiti(nlohmann::ordered_json& config,
                                                     SalvaConfig salva_config, bool mostra_bottone,
                                                     bool mostra_titolo, QWidget* parent)
    : QWidget(parent)
    , config_(&config)
    , salva_config_(std::move(salva_config))
    , combo_provider_(new QComboBox)
    , edit_chiave_(new QLineEdit)
    , spin_soglia_(new base::CasellaDecimale) {
    setObjectName(mostra_titolo ? QStringLiteral("labConfigPanel")
                                : QStringLiteral("labConfigSubPanel"));
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground, true);
    setMinimumWidth(220);
    auto* layout = new QVBoxLayout(this);
    if (mostra_titolo) {
        layout->setContentsMargins(16, 16, 16, 16);
    } else {
        layout->setContentsMargins(4, 8, 16, 16);
    }
    layout->setSpacing(12);

    if (mostra_titolo) {
        layout->addWidget(base::titolo_pannello_config(QStringLiteral("Impostazioni esiti")));
    }
    auto* guida = new QLabel(
        QStringLiteral(
            "<b>Auto (consigliato):</b> cerca da solo il risultato su più siti e usa il "
            "primo che trova la partita.<br>Oppure scegli <b>un solo sito</b> (es. solo ") +
        QString::fromUtf8(NOME_SITO_DIRETTA) +
        QStringLiteral(").<br>Se non trova nulla → metti il risultato a mano dal Registro."));
    guida->setTextFormat(Qt::RichText);
    guida->setWordWrap(true);
    layout->addWidget(guida);

    auto* form = new QFormLayout;
    for (const auto& f : fonti()) {
        combo_provider_->addItem(f.etichetta, QString::fromLatin1(f.chiave));
    }
    form->addRow(QStringLiteral("Dove cerca i risultati:"), combo_provider_);
    edit_chiave_->setEchoMode(QLineEdit::Password);
    edit_chiave_->setPlaceholderText(
        QStringLiteral("Solo se usi API-Sports / RapidAPI (opzionale)"));
    form->addRow(QStringLiteral("Chiave API (opzionale):"), edit_chiave_);
    spin_soglia_->setRange(0.5, 0.99);
    spin_soglia_->setDecimals(2);
    spin_soglia_->setSingleStep(0.01);
    form->addRow(QStringLiteral("Quanto deve somigliare la partita (0.5–0.99):"), spin_soglia_);
    layout->addLayout(form);

    if (mostra_bottone) {
        btn_salva_ = new QPushButton(QStringLiteral("Salva impostazioni"));
        btn_salva_->setObjectName(QStringLiteral("labConfigSalva"));
        auto* riga = new QHBoxLayout;
        riga->addStretch(1);
        riga->addWidget(btn_salva_);
        layout->addLayout(riga);
        connect(btn_salva_, &QPushButton::clicked, this, [this] { salva(); });
    }
    layout->addStretch(1);

    // Connected only after the combo is filled: adding the first item moves the index from -1 to 0
    // and would start a comparison with a snapshot not yet taken.
    connect(combo_provider_, &QComboBox::currentIndexChanged, this,
            &PannelloImpostazioniEsiti::aggiorna_dirty);
    connect(edit_chiave_, &QLineEdit::textChanged, this,
            &PannelloImpostazioniEsiti::aggiorna_dirty);
    connect(spin_soglia_, &QDoubleSpinBox::valueChanged, this,
            &PannelloImpostazioniEsiti::aggiorna_dirty);
    ricarica();
}

// Both sides of the dirty check come from here, so they have gone through the same clean-up of the
// key and the same rounding of the threshold.
PannelloImpostazioniEsiti::Valori PannelloImpostazioniEsiti::correnti() const {
    return {rifila(edit_chiave_->text()), combo_provider_->currentData().toString(),
            spin_soglia_->value()};
}

bool PannelloImpostazioniEsiti::is_dirty() const {
    return !(correnti() == snapshot_);
}

// Emits only when the answer flips. Changing the threshold from 0.78 to 0.79 and then 0.80 sends
// one signal, and setting it back to 0.78 sends the second, with false.
void PannelloImpostazioniEsiti::aggiorna_dirty() {
    const bool dirty = is_dirty();
    if (dirty != dirty_) {
        dirty_ = dirty;
        Q_EMIT dirty_cambiato(dirty);
    }
}

void PannelloImpostazioniEsiti::ricarica(nlohmann::ordered_json& config) {
    config_ = &config;
    ricarica();
}

void PannelloImpostazioniEsiti::ricarica() {
    const auto& c = *config_;
    const QString provider = QString::fromStdString(base::provider_risultati(c));
    {
        // Blocked so that aggiorna_dirty does not compare a half-loaded form with the old snapshot
        // and report edits nobody made. The scope ends before the snapshot is renewed.
        const QSignalBlocker b1(combo_provider_);
        const QSignalBlocker b2(edit_chiave_);
        const QSignalBlocker b3(spin_soglia_);
        const int indice = combo_provider_->findData(provider);
        combo_provider_->setCurrentIndex(indice >= 0 ? indice : 0);
        edit_chiave_->setText(QString::fromStdString(base::chiave_api_risultati(c)));
        spin_soglia_->setValue(base::leggi_numero(c, "risultati_soglia_match"));
    }
    // Taken from the widgets and not from the configuration, because they may have adjusted a
    // value. A stored threshold of 0.4 shows as 0.5, and the panel still starts out with no
    // unsaved changes.
    snapshot_ = correnti();
    aggiorna_dirty();
}

// Writes the three keys into the shared configuration and then hands the whole object to the
// callback. An empty callback is allowed; the change then stays in memory. The snapshot and dirty
// flag are settled before config_salvata, so a listener that asks is_dirty gets false.
bool PannelloImpostazioniEsiti::salva() {
    const Valori v = correnti();
    auto& c = *config_;
    c["risultati_api_key"] = v.chiave.toStdString();
    c["risultati_api_provider"] = v.provider.toStdString();
    c["risultati_soglia_match"] = v.soglia;
    if (salva_config_) {
        salva_config_(c);
    }
    snapshot_ = v;
    aggiorna_dirty();
    Q_EMIT config_salvata();
    return true;
}

void PannelloImpostazioniEsiti::discard() {
    ricarica();
}

} // namespace quillmere::portfolio
