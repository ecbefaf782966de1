#include "portfolio/ui/finestra_liquidazione_manuale.h"

#include "base/bookmaker/catalogo_bookmaker.h"
#include "base/campi_json.h"
#include "base/testo.h"
#include "portfolio/registro/esiti_manuali.h"

#include <algorithm>
#include <utility>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quillmere::portfolio {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Starts at 0, so an untouched score reads as 0-0 and cannot be told from a typed one.
QSpinBox* spin_gol() {
    auto* s = new QSpinBox;
    s->setRange(0, 30);
    s->setValue(0);
    return s;
}

} // namespace

FinestraLiquidazioneManuale::FinestraLiquidazioneManuale(Documento sessione, QWidget* parent)
    : QDialog(parent)
    , sessione_(std::move(sessione))
    , spin_casa_(spin_gol())
    , spin_trasferta_(spin_gol())
    , edit_note_(new QLineEdit) {
    setWindowTitle(QStringLiteral("Liquidazione manuale"));
    auto* layout = new QVBoxLayout(this);
    auto* match = new QLabel(
        QStringLiteral("<b>%1</b>").arg(q(testo_campo(sessione_, "match", "")).toHtmlEscaped()));
    layout->addWidget(match);
    auto* punteggio = new QFormLayout;
    punteggio->addRow(QStringLiteral("Gol casa:"), spin_casa_);
    punteggio->addRow(QStringLiteral("Gol trasferta:"), spin_trasferta_);
    layout->addLayout(punteggio);
    layout->addWidget(
        new QLabel(QStringLiteral("Oppure seleziona direttamente gli esiti vincenti:")));
    if (const auto g = sessione_.find("gambe"); g != sessione_.end() && g->is_array()) {
        for (const auto& gamba : *g) {
            const std::string esito = testo_campo(gamba, "esito", "");
            if (esito.empty()) {
                continue;
            }
            const std::string book = testo_campo(gamba, "bookmaker", "");
            auto* riga = new QHBoxLayout;
            auto* vincente =
                new QCheckBox(QStringLiteral("%1 (%2)").arg(q(esito), q(etichetta_book(book))));
            riga->addWidget(vincente);
            QCheckBox* rimborsata = nullptr;
            if (testo_campo(gamba, "stato", "") == GAMBA_PIAZZATA) {
                rimborsata = new QCheckBox(QStringLiteral("Rimborsata (void)"));
                riga->addWidget(rimborsata);
                connect(vincente, &QCheckBox::toggled, rimborsata, [rimborsata](bool on) {
                    if (on)
                        rimborsata->setChecked(false);
                });
                connect(rimborsata, &QCheckBox::toggled, vincente, [vincente](bool on) {
                    if (on)
                        vincente->setChecked(false);
                });
            }
            riga->addStretch(1);
            layout->addLayout(riga);
            righe_.push_back({esito, vincente, rimborsata});
        }
    }
    auto* note = new QFormLayout;
    note->addRow(QStringLiteral("Note:"), edit_note_);
    layout->addLayout(note);
    auto* bottoni = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    connect(bottoni, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(bottoni, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(bottoni);
    for (QSpinBox* spin : {spin_casa_, spin_trasferta_}) {
        connect(spin, &QSpinBox::valueChanged, this, [this] { punteggio_toccato_ = true; });
    }
}

bool FinestraLiquidazioneManuale::punteggio_dato() const {
    if (punteggio_toccato_) {
        return true;
    }
    return std::none_of(righe_.begin(), righe_.end(), [](const RigaEsito& r) {
        return r.vincente->isChecked() || (r.rimborsata != nullptr && r.rimborsata->isChecked());
    });
}

int FinestraLiquidazioneManuale::home_goals() const {
    return spin_casa_->value();
}

int FinestraLiquidazioneManuale::away_goals() const {
    return spin_trasferta_->value();
}

QString FinestraLiquidazioneManuale::note() const {
    return rifila(edit_note_->text());
}

namespace {

// Passes on the score and the ticks together, without choosing between them. A row adds its
// outcome to at most one of the two sets.
SceltaManuale scelta(const std::vector<FinestraLiquidazioneManuale::RigaEsito>& righe, int casa,
                     int trasferta) {
    SceltaManuale s;
    s.home_goals = casa;
    s.away_goals = trasferta;
    for (const auto& r : righe) {
        if (r.vincente->isChecked()) {
            s.spuntati_vincenti.insert(r.esito);
        }
        if (r.rimborsata != nullptr && r.rimborsata->isChecked()) {
            s.spuntati_rimborsati.insert(r.esito);
        }
    }
    return s;
}

} // namespace

InsiemeEsiti FinestraLiquidazioneManuale::esiti_vincenti() const {
    // The choice is built again at each call, so the answer follows the widgets as they are now.
    return esiti_vincenti_manuali(sessione_, scelta(righe_, home_goals(), away_goals()));
}

InsiemeEsiti FinestraLiquidazioneManuale::esiti_rimborsati() const {
    return esiti_rimborsati_manuali(sessione_, scelta(righe_, home_goals(), away_goals()));
}

} // namespace quillmere::portfolio
