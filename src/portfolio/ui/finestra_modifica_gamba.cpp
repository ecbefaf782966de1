#include "portfolio/ui/finestra_modifica_gamba.h"

#include "base/bookmaker/catalogo_bookmaker.h"
#include "base/campi_json.h"
#include "base/numeri.h"
#include "base/testi_importi.h"
#include "base/ui/casella_decimale.h"
#include "portfolio/archivio.h"
#include "portfolio/registro/testi_registro.h"
#include "portfolio/sessioni.h"

#include <utility>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillmere::portfolio {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The default of two decimals is enough for the limits used here, so the range may be set before
// the decimals.
QDoubleSpinBox* spin(double minimo, double massimo, int decimali, double passo) {
    auto* s = new base::CasellaDecimale;
    s->setRange(minimo, massimo);
    s->setDecimals(decimali);
    s->setSingleStep(passo);
    return s;
}

// Gives nullopt for a missing key, so callers can tell it from a stored zero. Numbers written as
// text are accepted too.
std::optional<double> numero(const Documento& record, const char* chiave) {
    const auto it = record.find(chiave);
    return it == record.end() ? std::nullopt : numero(*it, Lettura::anche_testo);
}

} // namespace

std::string _etichetta_gamba_modifica(const Documento& gamba) {
    const std::string esito = testo_campo(gamba, "esito", "");
    const std::string book = testo_campo(gamba, "bookmaker", "");
    std::string testo =
        (esito.empty() ? "?" : esito) + " @ " + (book.empty() ? "?" : _etichetta_book(book));
    const auto stake = numero(gamba, "stake");
    const auto quota = numero(gamba, "quota_giocata");
    if (stake && quota) {
        testo += " — " + testo_euro_attaccato(*stake, 2) + " @ " + testo_quota_fissa(*quota, 3);
    }
    if (vero_campo(gamba, "rimborsata")) {
        testo += " (rimborsata)";
    } else if (const auto v = gamba.find("vinta"); v != gamba.end() && v->is_boolean()) {
        testo += v->get<bool>() ? " (vinta)" : " (persa)";
    }
    return testo;
}

FinestraModificaGamba::FinestraModificaGamba(Archivio& archivio, Documento sessione,
                                             QWidget* parent, MessaggiPortafoglio messaggi)
    : QDialog(parent)
    , archivio_(archivio)
    , sessione_(std::move(sessione))
    , messaggi_(std::move(messaggi))
    , liquidata_(testo_campo(sessione_, "stato", "") == STATO_LIQUIDATA)
    , combo_gamba_(new QComboBox)
    , combo_book_(new QComboBox)
    , spin_quota_(spin(1.01, 1000.0, 3, 0.001))
    , spin_stake_(spin(0.01, 1000000.0, 2, 0.1))
    , btn_rimuovi_(new QPushButton(QStringLiteral("Rimuovi questa gamba"))) {
    setWindowTitle(QStringLiteral("Modifica gamba"));
    setMinimumWidth(440);
    auto* layout = new QVBoxLayout(this);
    const std::string match = testo_campo(sessione_, "match", "");
    layout->addWidget(new QLabel(
        QStringLiteral("<b>%1</b>").arg(q(match.empty() ? "?" : match).toHtmlEscaped())));
    if (liquidata_) {
        auto* avviso = new QLabel(QStringLiteral(
            "Sessione già liquidata: la correzione di quota/stake non è disponibile (il "
            "guadagno/perdita è già stato calcolato). Puoi comunque rimuovere una gamba "
            "sbagliata: il saldo e il guadagno/perdita verranno riallineati."));
        avviso->setWordWrap(true);
        layout->addWidget(avviso);
    }
    layout->addWidget(new QLabel(QStringLiteral("Gamba da correggere:")));
    if (const auto g = sessione_.find("gambe"); g != sessione_.end() && g->is_array()) {
        for (const auto& gamba : *g) {
            if (testo_campo(gamba, "stato", "") == GAMBA_PIAZZATA) {
                combo_gamba_->addItem(q(_etichetta_gamba_modifica(gamba)),
                                      q(testo_campo(gamba, "id", "")));
            }
        }
    }
    layout->addWidget(combo_gamba_);
    for (const auto& voce : BOOKMAKER_DISPONIBILI()) {
        combo_book_->addItem(q(voce.etichetta), q(voce.chiave));
    }
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Bookmaker:"), combo_book_);
    form->addRow(QStringLiteral("Quota giocata:"), spin_quota_);
    form->addRow(QStringLiteral("Stake €:"), spin_stake_);
    layout->addLayout(form);
    btn_rimuovi_->setObjectName(QStringLiteral("labConfigBtnDanger"));
    btn_rimuovi_->setToolTip(QStringLiteral(
        "Elimina questa gamba dal registro e ripristina il saldo coinvolto (usalo per un "
        "doppione da un \"Segna\" per errore)"));
    connect(btn_rimuovi_, &QPushButton::clicked, this, [this] { rimuovi(); });
    layout->addWidget(btn_rimuovi_);
    auto* bottoni = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    btn_salva_ = bottoni->button(QDialogButtonBox::Save);
    btn_salva_->setText(QStringLiteral("Salva correzione"));
    connect(bottoni, &QDialogButtonBox::accepted, this, [this] { salva_correzione(); });
    connect(bottoni, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(bottoni);

    connect(combo_gamba_, &QComboBox::currentIndexChanged, this, [this] { _aggiorna_campi(); });
    _aggiorna_campi();
    const bool gambe = combo_gamba_->count() > 0;
    for (QWidget* w : {static_cast<QWidget*>(combo_book_), static_cast<QWidget*>(spin_quota_),
                       static_cast<QWidget*>(spin_stake_), static_cast<QWidget*>(btn_salva_)}) {
        w->setEnabled(gambe && !liquidata_);
    }
    if (liquidata_) {
        btn_salva_->setToolTip(QStringLiteral("Non disponibile su una sessione già liquidata."));
    }
    combo_gamba_->setEnabled(gambe);
    btn_rimuovi_->setEnabled(gambe);
}

// The pointer refers into `sessione_` and stays valid because nothing changes that copy after
// construction. If ids repeat, the first leg with the id is returned.
const Documento* FinestraModificaGamba::gamba_scelta() const {
    const std::string id = combo_gamba_->currentData().toString().toStdString();
    // Without this check, an empty selection would match a leg that has no id.
    if (id.empty()) {
        return nullptr;
    }
    if (const auto g = sessione_.find("gambe"); g != sessione_.end() && g->is_array()) {
        for (const auto& gamba : *g) {
            if (testo_campo(gamba, "id", "") == id) {
                return &gamba;
            }
        }
    }
    return nullptr;
}

// With no leg chosen, the fields keep what they show.
void FinestraModificaGamba::_aggiorna_campi() {
    const Documento* gamba = gamba_scelta();
    if (gamba == nullptr) {
        return;
    }
    const std::string book = testo_campo(*gamba, "bookmaker", "");
    int indice = combo_book_->findData(q(book));
    // A bookmaker no longer among the available ones is added to the list. Otherwise no entry
    // would match, and saving a new stake alone would lose the leg's bookmaker.
    if (indice < 0) {
        combo_book_->addItem(q(_etichetta_book(book)), q(book));
        indice = combo_book_->count() - 1;
    }
    combo_book_->setCurrentIndex(indice);
    // Missing odds fall back to the lowest value the field accepts.
    spin_quota_->setValue(numero(*gamba, "quota_giocata").value_or(1.01));
    const double stake = numero(*gamba, "stake").value_or(0.0);
    // A missing or zero stake shows as 0.01, the minimum of the field.
    spin_stake_->setValue(stake == 0.0 ? 0.01 : stake);
}

void FinestraModificaGamba::salva_correzione() {
    const std::string gamba_id = combo_gamba_->currentData().toString().toStdString();
    if (gamba_id.empty()) {
        reject();
        return;
    }
    const std::string sessione_id = testo_campo(sessione_, "id", "");
    CorrezioneGamba correzione;
    correzione.bookmaker = combo_book_->currentData().toString().toStdString();
    correzione.quota_giocata = spin_quota_->value();
    correzione.stake = spin_stake_->value();
    try {
        archivio_.aggiornamento_bloccato(
            [&](Documento& d) { modifica_gamba(d, sessione_id, gamba_id, correzione); });
    } catch (const std::exception& e) {
        messaggi_.avviso(this, QStringLiteral("Modifica gamba"), QString::fromUtf8(e.what()));
        return;
    }
    accept();
}

void FinestraModificaGamba::rimuovi() {
    const Documento* gamba = gamba_scelta();
    if (gamba == nullptr) {
        return;
    }
    const std::string gamba_id = testo_campo(*gamba, "id", "");
    const std::string sessione_id = testo_campo(sessione_, "id", "");
    const QString domanda =
        QStringLiteral("Rimuovere questa gamba dal registro?\n\n%1\n\nIl saldo del bookmaker "
                       "coinvolto verrà ripristinato")
            .arg(q(_etichetta_gamba_modifica(*gamba))) +
        (liquidata_ ? QStringLiteral(" e il guadagno/perdita della sessione riallineato.")
                    : QStringLiteral("."));
    if (!messaggi_.chiedi(this, QStringLiteral("Rimuovi gamba"), domanda)) {
        return;
    }
    try {
        archivio_.aggiornamento_bloccato(
            [&](Documento& d) { elimina_gamba(d, sessione_id, gamba_id); });
    } catch (const std::exception& e) {
        messaggi_.avviso(this, QStringLiteral("Rimuovi gamba"), QString::fromUtf8(e.what()));
        return;
    }
    accept();
}

} // namespace quillmere::portfolio
