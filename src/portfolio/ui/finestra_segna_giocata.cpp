#include "portfolio/ui/finestra_segna_giocata.h"

#include "base/bookmaker/catalogo_bookmaker.h"
#include "base/campi_json.h"
#include "base/commissione.h"
#include "base/log.h"
#include "base/numeri.h"
#include "base/testi_importi.h"
#include "base/ui/casella_decimale.h"
#include "portfolio/archivio.h"
#include "portfolio/conti.h"
#include "portfolio/errore_portafoglio.h"
#include "portfolio/sessioni.h"

#include <utility>

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillmere::portfolio {

namespace {

constexpr const char* TITOLO = "Segna giocata";

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Message fields are outside data: shown as text inside the rich-text heading.
QString esc(const std::string& s) {
    return q(s).toHtmlEscaped();
}

// The "?" stands for a missing field or a surebet that is not an object; an empty match name stays
// empty.
std::string testo_match(const Documento& surebet) {
    if (!surebet.is_object() || !surebet.contains("match")) {
        return "?";
    }
    return testo_campo(surebet, "match", "");
}

// The account snapshot from a fresh load, without creating the account; zeros when the file
// cannot be read (saving then reports why).
Documento snapshot_attuale(Archivio& archivio, const std::string& bookmaker) {
    Documento documento = archivio.carica_o_niente().value_or(documento_vuoto());
    return snapshot_conto(documento, bookmaker, false);
}

} // namespace

FinestraSegnaGiocata::FinestraSegnaGiocata(Archivio& archivio, Documento surebet, std::string esito,
                                           std::string bookmaker, std::optional<double> quota,
                                           std::optional<double> stake, QWidget* parent,
                                           RisposteSegnaGiocata risposte)
    : QDialog(parent)
    , archivio_(archivio)
    , surebet_(std::move(surebet))
    , esito_(std::move(esito))
    , bookmaker_(std::move(bookmaker))
    , risposte_(std::move(risposte))
    , lbl_titolo_(new QLabel)
    , spin_quota_(new base::CasellaDecimale)
    , spin_stake_(new base::CasellaDecimale)
    , lbl_disponibile_(new QLabel)
    , lbl_commissione_(new QLabel) {
    setWindowTitle(QString::fromUtf8(TITOLO));
    setMinimumWidth(420);
    const std::string etichetta = _etichetta_book(bookmaker_);

    auto* layout = new QVBoxLayout(this);
    lbl_titolo_->setObjectName(QStringLiteral("labSegnaTitolo"));
    lbl_titolo_->setTextFormat(Qt::RichText);
    lbl_titolo_->setWordWrap(true);
    lbl_titolo_->setText(QStringLiteral("<b>") + esc(testo_match(surebet_)) +
                         QStringLiteral("</b><br>") + esc(etichetta_mercato(surebet_, "?")) +
                         QStringLiteral(" — [") + esc(esito_) + QStringLiteral("] ") +
                         esc(etichetta));
    layout->addWidget(lbl_titolo_);

    auto* form = new QFormLayout;
    spin_quota_->setRange(1.01, 1000.0);
    spin_quota_->setDecimals(3);
    spin_quota_->setSingleStep(0.001);
    spin_quota_->setValue(quota.value_or(1.01));
    form->addRow(QStringLiteral("Quota reale:"), spin_quota_);
    spin_stake_->setRange(0.01, 1000000.0);
    spin_stake_->setDecimals(2);
    spin_stake_->setSingleStep(0.1);
    spin_stake_->setValue(stake.value_or(1.0));
    form->addRow(QStringLiteral("Stake reale €:"), spin_stake_);

    const Documento snap = snapshot_attuale(archivio_, bookmaker_);
    lbl_disponibile_->setObjectName(QStringLiteral("labSegnaDisponibile"));
    lbl_disponibile_->setTextFormat(Qt::RichText);
    lbl_disponibile_->setText(
        QStringLiteral("Disponibile su ") + esc(etichetta) + QStringLiteral(": <b>") +
        q(testo_euro(numero_o(snap, "disponibile", 0.0, Lettura::anche_testo))) +
        QStringLiteral("</b> (impegnato ") +
        q(testo_euro(numero_o(snap, "impegnato", 0.0, Lettura::anche_testo))) +
        QStringLiteral(")"));
    form->addRow(lbl_disponibile_);
    lbl_commissione_->setObjectName(QStringLiteral("labSegnaCommissione"));
    lbl_commissione_->setWordWrap(true);
    lbl_commissione_->hide();
    form->addRow(lbl_commissione_);
    layout->addLayout(form);
    connect(spin_quota_, &QDoubleSpinBox::valueChanged, this,
            &FinestraSegnaGiocata::aggiorna_commissione);
    connect(spin_stake_, &QDoubleSpinBox::valueChanged, this,
            &FinestraSegnaGiocata::aggiorna_commissione);

    auto* bottoni = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    bottone_salva_ = bottoni->button(QDialogButtonBox::Save);
    connect(bottoni, &QDialogButtonBox::accepted, this, &FinestraSegnaGiocata::salva);
    connect(bottoni, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(bottoni);
}

void FinestraSegnaGiocata::imposta_commissione(double percentuale) {
    commissione_ = base::commissione_valida(percentuale);
    aggiorna_commissione();
}

void FinestraSegnaGiocata::aggiorna_commissione() {
    lbl_commissione_->setVisible(commissione_ > 0.0);
    if (commissione_ == 0.0) {
        return;
    }
    const double stake = spin_stake_->value();
    const double ritorno = base::ritorno_netto(stake, spin_quota_->value(), commissione_);
    lbl_commissione_->setText(
        QStringLiteral("Commissione ") + q(testo_percento_virgola(commissione_, 2)) +
        QStringLiteral(" sulla vincita netta: se vince rende ") + q(testo_euro_virgola(ritorno)) +
        QStringLiteral(" (netto ") + q(testo_euro_virgola(ritorno - stake, 2, Segno::sempre)) +
        QStringLiteral(")"));
}

// True means go on. The callback, when set, replaces the message box entirely, so the dialog can
// run without a modal question.
bool FinestraSegnaGiocata::chiedi(const QString& testo) {
    if (risposte_.conferma) {
        return risposte_.conferma(this, QString::fromUtf8(TITOLO), testo);
    }
    // Yes is the default button, so pressing Enter confirms.
    return QMessageBox::question(this, QString::fromUtf8(TITOLO), testo,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

void FinestraSegnaGiocata::avvisa(const QString& testo) {
    if (risposte_.avviso) {
        risposte_.avviso(this, QString::fromUtf8(TITOLO), testo);
        return;
    }
    QMessageBox::warning(this, QString::fromUtf8(TITOLO), testo);
}

void FinestraSegnaGiocata::salva() {
    const double quota = spin_quota_->value();
    const double stake = spin_stake_->value();
    // The balance at the moment of saving, not the one shown when the dialog opened.
    const Documento snap = snapshot_attuale(archivio_, bookmaker_);
    const double disponibile = numero_o(snap, "disponibile", 0.0, Lettura::anche_testo);
    if (stake > disponibile + 1e-09) {
        const QString testo =
            QStringLiteral("Disponibile su ") + q(_etichetta_book(bookmaker_)) +
            QStringLiteral(": ") + q(testo_euro(disponibile)) + QStringLiteral(" (ne servono ") +
            q(testo_euro(stake)) +
            QStringLiteral(").\n\nIl saldo non e' impostato o non basta: registrare la giocata "
                           "comunque?\n(il disponibile potra' risultare negativo finche' non fai "
                           "un deposito in Conti)");
        if (!chiedi(testo)) {
            return;
        }
    }
    try {
        archivio_.aggiornamento_bloccato([&](Documento& documento) {
            segna_giocata(documento, ArgomentiSegnaGiocata{surebet_, esito_, bookmaker_, quota,
                                                           stake, quota, commissione_});
        });
    } catch (const ErrorePortafoglio& e) {
        avvisa(QString::fromUtf8(e.what()));
        return;
    } catch (const std::exception& e) {
        // The file could not be written or read back as expected: nothing was saved.
        log_riga(std::string("[vornic_portafoglio] Segna giocata non salvata: ") + e.what());
        avvisa(QString::fromUtf8(e.what()));
        return;
    }
    accept();
}

} // namespace quillmere::portfolio
