/*
 * Lays push buttons out in a grid that wraps onto more lines as the widget gets narrower. Adding a
 * button puts them all on one line; each later resize picks the largest column count that fits the
 * new width, and the buttons move only when that count changes. The lists of buttons and widths
 * run in parallel, so both must grow together.
 */
#include "portfolio/ui/riga_azioni.h"

#include <algorithm>

#include <QGridLayout>
#include <QPushButton>
#include <QResizeEvent>

namespace quillmere::portfolio {

RigaAzioni::RigaAzioni(QWidget* parent)
    : QWidget(parent)
    , griglia_(new QGridLayout(this)) {
    griglia_->setContentsMargins(0, 0, 0, 0);
}

void RigaAzioni::aggiungi(QPushButton* bottone) {
    bottoni_.push_back(bottone);
    // The style sheet may change the minimum when the button is polished again later.
    larghezze_.push_back(bottone->minimumWidth());
    // Zero matches no real column count, so disponi cannot return early and the new button gets
    // its place.
    colonne_ = 0;
    disponi(static_cast<int>(bottoni_.size()));
}

int RigaAzioni::colonne_per(int larghezza) const {
    const int spazio = std::max(0, griglia_->horizontalSpacing());
    // Widths 100, 60 and 80 with a spacing of 6 need 252 on one line; at 200 wide, two columns
    // need max(100, 80) + 60 + 6 = 166 and are chosen.
    for (int colonne = static_cast<int>(bottoni_.size()); colonne > 1; --colonne) {
        std::vector<int> minime(static_cast<std::size_t>(colonne), 0);
        for (std::size_t i = 0; i < bottoni_.size(); ++i) {
            int& m = minime[i % minime.size()];
            m = std::max(m, larghezza_necessaria(i));
        }
        int somma = (colonne - 1) * spazio;
        for (const int m : minime) {
            somma += m;
        }
        if (somma <= larghezza) {
            return colonne;
        }
    }
    return 1;
}

int RigaAzioni::larghezza_necessaria(std::size_t i) const {
    const QPushButton* b = bottoni_[i];
    return std::max({larghezze_[i], b->minimumWidth(), b->sizeHint().width()});
}

void RigaAzioni::disponi(int colonne) {
    // No column narrower than its widest text, whatever the stretches give.
    for (int c = 0; c < griglia_->columnCount(); ++c) {
        // The loop below only raises minimums, so old ones must go first.
        griglia_->setColumnMinimumWidth(c, 0);
    }
    for (std::size_t i = 0; i < bottoni_.size(); ++i) {
        const int c = static_cast<int>(i) % colonne;
        griglia_->setColumnMinimumWidth(
            c, std::max(griglia_->columnMinimumWidth(c), larghezza_necessaria(i)));
    }
    if (colonne == colonne_) {
        return;
    }
    colonne_ = colonne;
    for (QPushButton* b : bottoni_) {
        griglia_->removeWidget(b);
    }
    // QGridLayout keeps its column count when items leave, so columns no longer used would still
    // take space through their old stretch.
    for (int c = 0; c < griglia_->columnCount(); ++c) {
        griglia_->setColumnStretch(c, 0);
    }
    for (std::size_t i = 0; i < bottoni_.size(); ++i) {
        QPushButton* b = bottoni_[i];
        const int colonna = static_cast<int>(i) % colonne;
        griglia_->addWidget(b, static_cast<int>(i) / colonne, colonna);
        griglia_->setColumnStretch(colonna,
                                   std::max(griglia_->columnStretch(colonna), larghezze_[i]));
    }
}

void RigaAzioni::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    // Laid out again after this resize: the grid's new minimum changes the parent's layout.
    disponi(colonne_per(evento->size().width()));
}

} // namespace quillmere::portfolio
