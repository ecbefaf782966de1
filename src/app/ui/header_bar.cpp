#include "app/ui/header_bar.h"

#include "app/ui/stile_app.h"
#include "base/logo_app.h"
#include "base/testi_importi.h"
#include "base/ui/casella_decimale.h"
#include "base/ui/etichetta_a_capo.h"
#include "base/ui/etichetta_troncata.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace quillmere::app {

namespace {

// Typing "250" must not pass through budgets of 2 and 25: typed digits count once typing
// pauses, or on Enter and focus out; arrows and the wheel still count at once.
void applica_budget_dopo_pausa(QDoubleSpinBox* spin) {
    // With tracking off, valueChanged stays quiet during typing, but textChanged still fires and
    // restarts the single-shot timer. Keys at 0, 100 and 200 ms for "250" leave one timeout at 500
    // ms, which commits 250 alone.
    spin->setKeyboardTracking(false);
    auto* pausa = new QTimer(spin);
    pausa->setSingleShot(true);
    pausa->setInterval(PAUSA_BUDGET_MS);
    QObject::connect(spin, &QDoubleSpinBox::textChanged, pausa, [pausa] { pausa->start(); });
    QObject::connect(pausa, &QTimer::timeout, spin, [spin] {
        QString testo = spin->text();
        int posizione = 0;
        // An unfinished text, such as an empty field, is left alone: interpretText would correct
        // it under the user's cursor.
        if (spin->validate(testo, posizione) == QValidator::Acceptable) {
            spin->interpretText();
        }
    });
}

// A chip as wide as its usual longest text: a growing balance neither widens the window nor
// moves the buttons beside it.
void fissa_larghezza(QLabel* chip, const QString& campione) {
    // The sample stands in the label only while it is measured. The old fixed width is lifted
    // first and the style applied, so that the hint counts the sheet's font and padding.
    const QString testo = chip->text();
    chip->setMinimumWidth(0);
    chip->setMaximumWidth(QWIDGETSIZE_MAX);
    chip->ensurePolished();
    chip->setText(campione);
    const int larghezza = chip->sizeHint().width();
    chip->setText(testo);
    chip->setFixedWidth(larghezza);
}

// The object name picks the style sheet rule and is shared by several buttons, so it does not
// identify one. "active" starts as false; the sheet has rules for "true".
QPushButton* pulsante(const QString& testo, const char* nome, QWidget* genitore) {
    auto* b = new QPushButton(testo, genitore);
    b->setObjectName(QLatin1String(nome));
    b->setCursor(Qt::PointingHandCursor);
    b->setProperty("active", false);
    return b;
}

} // namespace

HeaderBar::HeaderBar(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("labHeader"));
    setAttribute(Qt::WA_StyledBackground, true);
    setFixedHeight(58);
    auto* riga = new QHBoxLayout(this);
    riga->setContentsMargins(14, 0, 14, 0);
    riga->setSpacing(4);

    if (const QPixmap logo = base::pixmap_logo_arrotondato(28, 7); !logo.isNull()) {
        auto* lbl = new QLabel(this);
        lbl->setFixedSize(28, 28);
        lbl->setPixmap(logo);
        riga->addWidget(lbl);
        riga->addSpacing(8);
    }
    auto* marchio = new QLabel(QStringLiteral("Quillmere"), this);
    marchio->setObjectName(QStringLiteral("labLogo"));
    riga->addWidget(marchio);

    const std::pair<const char*, const char*> voci[] = {{"Surebet", "surebet"},
                                                        {"Conti", "conti"},
                                                        {"Registro", "registro"},
                                                        {"Filtri", "filtri"},
                                                        {"Impostazioni", "impostazioni"}};
    for (const auto& [testo, chiave] : voci) {
        auto* b = pulsante(QString::fromUtf8(testo), "labNavBtn", this);
        const QString k = QLatin1String(chiave);
        connect(b, &QPushButton::clicked, this, [this, k] {
            set_nav_active(k);
            emit nav_clicked(k);
        });
        nav_[k] = b;
        riga->addWidget(b);
    }
    riga->addStretch(1);

    // The theme switch in little room: a sun and a moon, named in their tooltips.
    btn_giorno_ = pulsante(QStringLiteral("\u2600"), "labTemaBtn", this);
    btn_notte_ = pulsante(QStringLiteral("\u263E"), "labTemaBtn", this);
    btn_giorno_->setToolTip(QStringLiteral("Tema Giorno"));
    btn_notte_->setToolTip(QStringLiteral("Tema Notte"));
    connect(btn_giorno_, &QPushButton::clicked, this,
            [this] { clic_tema(QStringLiteral("giorno")); });
    connect(btn_notte_, &QPushButton::clicked, this,
            [this] { clic_tema(QStringLiteral("notte")); });
    riga->addWidget(btn_giorno_);
    riga->addWidget(btn_notte_);
    riga->addSpacing(8);

    auto* destra = new QWidget(this);
    destra->setObjectName(QStringLiteral("labHeaderRight"));
    auto* gruppo = new QHBoxLayout(destra);
    gruppo->setContentsMargins(0, 0, 0, 0);
    gruppo->setSpacing(6);
    // Short, so that the header fits 1280 px; the tooltip says it whole.
    auto* etichetta = new base::EtichettaACapo(QStringLiteral("Puntata"), destra);
    etichetta->setToolTip(QStringLiteral("Puntata da distribuire"));
    etichetta->setObjectName(QStringLiteral("labPuntataLabel"));
    etichetta->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gruppo->addWidget(etichetta);

    spin_puntata = new base::CasellaDecimale(destra);
    spin_puntata->setObjectName(QStringLiteral("labPuntataSpin"));
    spin_puntata->setRange(1.0, 1000000.0);
    spin_puntata->setDecimals(0);
    spin_puntata->setSingleStep(1.0);
    spin_puntata->setSuffix(QStringLiteral(" €"));
    spin_puntata->setToolTip(QStringLiteral("Puntata da distribuire"));
    spin_puntata->setMinimumWidth(104);
    spin_puntata->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    applica_budget_dopo_pausa(spin_puntata);
    gruppo->addWidget(spin_puntata);

    // The chips keep the width of a four-digit balance whatever they show: a longer one ends
    // with "…" (the tooltip has the totals) instead of widening the window.
    lbl_conti = new base::EtichettaTroncata(destra);
    lbl_conti->setText(QStringLiteral("Disponibile: ") +
                       QString::fromStdString(testo_euro_virgola(0.0)));
    lbl_conti->setObjectName(QStringLiteral("labContiChip"));
    lbl_conti->setAlignment(Qt::AlignCenter);
    gruppo->addWidget(lbl_conti);
    lbl_in_gioco = new base::EtichettaTroncata(destra);
    lbl_in_gioco->setText(QStringLiteral("In gioco: ") +
                          QString::fromStdString(testo_euro_virgola(0.0)));
    lbl_in_gioco->setObjectName(QStringLiteral("labInGiocoChip"));
    lbl_in_gioco->setAlignment(Qt::AlignCenter);
    gruppo->addWidget(lbl_in_gioco);

    btn_account_ = pulsante(QStringLiteral("Account"), "labTemaBtn", destra);
    btn_esci_ = pulsante(QStringLiteral("Esci"), "labTemaBtn", destra);
    btn_esci_->setToolTip(QStringLiteral("Esci dall'account (logout): cancella la sessione locale "
                                         "e torna alla schermata di accesso."));
    connect(btn_account_, &QPushButton::clicked, this, &HeaderBar::account_clicked);
    connect(btn_esci_, &QPushButton::clicked, this, &HeaderBar::logout_clicked);
    gruppo->addWidget(btn_account_);
    gruppo->addWidget(btn_esci_);
    for (int i = 0; i < gruppo->count(); ++i) {
        gruppo->setAlignment(gruppo->itemAt(i)->widget(), Qt::AlignVCenter);
    }
    riga->addWidget(destra);
    for (int i = 0; i < riga->count(); ++i) {
        if (QWidget* w = riga->itemAt(i)->widget()) {
            riga->setAlignment(w, w == destra ? Qt::Alignment() : Qt::AlignVCenter);
        }
    }

    set_nav_active(QStringLiteral("surebet"));
    set_tema(QStringLiteral("notte"));
}

void HeaderBar::set_tema(const QString& tema) {
    tema_ = tema == QLatin1String("notte") ? QStringLiteral("notte") : QStringLiteral("giorno");
    btn_notte_->setProperty("active", tema_ == QLatin1String("notte"));
    btn_giorno_->setProperty("active", tema_ == QLatin1String("giorno"));
    ripolisci(btn_notte_);
    ripolisci(btn_giorno_);
    ripolisci(this);
    // The theme's sheet may change the chips' font.
    fissa_larghezza(lbl_conti, QStringLiteral(" Disponibile: 9999,99 € "));
    fissa_larghezza(lbl_in_gioco, QStringLiteral(" In gioco: 9999,99 € "));
}

void HeaderBar::set_nav_active(const QString& chiave) {
    for (const auto& [k, b] : nav_) {
        b->setProperty("active", k == chiave);
        ripolisci(b);
    }
}

QPushButton* HeaderBar::pulsante_nav(const QString& chiave) const {
    const auto it = nav_.find(chiave);
    return it == nav_.end() ? nullptr : it->second;
}

void HeaderBar::clic_tema(const QString& tema) {
    if (tema == tema_) {
        return;
    }
    set_tema(tema);
    emit tema_changed(tema_);
}

} // namespace quillmere::app
