/*
 * Shows a scrollable column of tick boxes, one for each distinct known key, and tells which are
 * unticked. `snapshot_` holds the exclusions of the last build or save: it sets the first ticks,
 * `is_dirty` compares the boxes with it, `discard` restores from it and `salva_snapshot` brings it
 * up to date. Nothing here writes the configuration; the owner reads `chiavi_escluse` and does
 * that.
 */
#include "board/filtri/ui/pannello_filtro_checklist.h"

#include "base/campi_json.h"

#include <algorithm>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quillmere::board {

namespace {

// A key with no label, or an empty one, is shown as itself.
std::string etichetta_di(const nlohmann::ordered_json& etichette, const std::string& chiave) {
    const std::string* etichetta = campo_testo(etichette, chiave);
    return etichetta && !etichetta->empty() ? *etichetta : chiave;
}

} // namespace

// `chiavi_escluse` may hold keys missing from `voci_note`: they get no box but stay in
// `snapshot_`.
PannelloFiltroChecklist::PannelloFiltroChecklist(const std::vector<std::string>& voci_note,
                                                 const std::vector<std::string>& chiavi_escluse,
                                                 const nlohmann::ordered_json& etichette,
                                                 bool mostra_loghi_book, IconaBook icona,
                                                 QWidget* parent)
    : QWidget(parent)
    , snapshot_(chiavi_escluse.begin(), chiavi_escluse.end()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    if (voci_note.empty()) {
        auto* vuoto = new QLabel(QStringLiteral(
            "Nessun valore ancora osservato in questa sessione: la lista si popola da sola man "
            "mano che arrivano surebet da Drussel."));
        vuoto->setWordWrap(true);
        layout->addWidget(vuoto);
    }

    auto* bottoni = new QHBoxLayout;
    auto* tutti = new QPushButton(QStringLiteral("Seleziona tutti"));
    auto* nessuno = new QPushButton(QStringLiteral("Deseleziona tutti"));
    bottoni->addWidget(tutti);
    bottoni->addWidget(nessuno);
    bottoni->addStretch(1);
    layout->addLayout(bottoni);
    connect(tutti, &QPushButton::clicked, this, [this] { imposta_tutte(true); });
    connect(nessuno, &QPushButton::clicked, this, [this] { imposta_tutte(false); });

    // Sorted by display label; UTF-8 byte order is code point order, so capitals come first.
    std::vector<std::pair<std::string, std::string>> ordinate; // (label, key)
    std::set<std::string> viste;
    for (const auto& chiave : voci_note) {
        // A repeated key gets one box, so `voci_` holds each key once and `casella` has at most
        // one match.
        if (viste.insert(chiave).second) {
            ordinate.emplace_back(etichetta_di(etichette, chiave), chiave);
        }
    }
    // The sort is stable, so two keys with the same label keep the order in which they were
    // passed.
    std::stable_sort(ordinate.begin(), ordinate.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    auto* contenuto = new QWidget;
    auto* colonna = new QVBoxLayout(contenuto);
    colonna->setSpacing(4);
    for (const auto& [etichetta, chiave] : ordinate) {
        auto* box = new QCheckBox(QString::fromStdString(etichetta));
        // Exclusions are what is stored, so a newly known key starts ticked and passes.
        box->setChecked(snapshot_.count(chiave) == 0);
        if (mostra_loghi_book && icona) {
            const QIcon logo = icona(chiave);
            if (!logo.isNull()) {
                box->setIcon(logo);
                box->setIconSize(QSize(22, 22));
            }
        }
        colonna->addWidget(box);
        voci_.push_back({chiave, box});
    }
    colonna->addStretch(1);
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // The layout is filled before this call. The scroll area takes ownership of `contenuto`, and
    // with it the boxes that `voci_` points to.
    area->setWidget(contenuto);
    layout->addWidget(area, 1);
}

std::vector<std::string> PannelloFiltroChecklist::chiavi_escluse() const {
    std::vector<std::string> escluse;
    for (const auto& v : voci_) {
        if (!v.casella->isChecked()) {
            escluse.push_back(v.chiave);
        }
    }
    return escluse;
}

// Compares states, not clicks: a box unticked and ticked again counts as unchanged. Excluded keys
// with no box are not looked at, so they never make the list dirty.
bool PannelloFiltroChecklist::is_dirty() const {
    for (const auto& v : voci_) {
        const bool escluso_ora = !v.casella->isChecked();
        const bool escluso_prima = snapshot_.count(v.chiave) > 0;
        if (escluso_ora != escluso_prima) {
            return true;
        }
    }
    return false;
}

void PannelloFiltroChecklist::salva_snapshot() {
    // Exclusions of keys this list does not show stay in the snapshot untouched.
    for (const auto& v : voci_) {
        if (v.casella->isChecked()) {
            snapshot_.erase(v.chiave);
        } else {
            snapshot_.insert(v.chiave);
        }
    }
}

void PannelloFiltroChecklist::discard() {
    for (const auto& v : voci_) {
        // `setChecked` would emit `toggled` to listeners on the box; the blocker silences that box
        // for one pass of the loop.
        const QSignalBlocker blocco(v.casella);
        v.casella->setChecked(snapshot_.count(v.chiave) == 0);
    }
}

std::vector<std::string> PannelloFiltroChecklist::chiavi_mostrate() const {
    std::vector<std::string> chiavi;
    chiavi.reserve(voci_.size());
    for (const auto& v : voci_) {
        chiavi.push_back(v.chiave);
    }
    return chiavi;
}

// Null for a key without a box; the box belongs to this widget and is destroyed with it.
QCheckBox* PannelloFiltroChecklist::casella(const std::string& chiave) const {
    for (const auto& v : voci_) {
        if (v.chiave == chiave) {
            return v.casella;
        }
    }
    return nullptr;
}

// Moves only the boxes; `snapshot_` stays as it was, so the change can still be discarded.
void PannelloFiltroChecklist::imposta_tutte(bool spuntate) {
    for (const auto& v : voci_) {
        v.casella->setChecked(spuntate);
    }
}

} // namespace quillmere::board
