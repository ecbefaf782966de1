#include "app/finestra/ponte_portafoglio.h"

#include "board/saldi.h"

#include <QLabel>

namespace quillmere::app {

PontePortafoglio::PontePortafoglio(CaricaDocumento carica, Riepilogo riepilogo)
    : carica_(std::move(carica))
    , riepilogo_(std::move(riepilogo)) {}

const board::MappaSaldi& PontePortafoglio::_mappa_disponibili_conti() {
    if (!cache_) {
        ++caricamenti_;
        const std::optional<json> doc = carica_ ? carica_() : std::nullopt;
        // A failed load is cached too, as an empty map, so later calls do not retry until the next
        // invalidation. The returned reference points into the cache and is no longer valid after
        // that reset.
        cache_ = doc ? board::mappa_disponibili_da_documento(*doc) : board::MappaSaldi{};
    }
    return *cache_;
}

const board::MappaSaldi& PontePortafoglio::mappa_massimi_conti() {
    if (!cache_massimi_) {
        const std::optional<json> doc = carica_ ? carica_() : std::nullopt;
        cache_massimi_ = doc ? board::mappa_massimi_da_documento(*doc) : board::MappaSaldi{};
    }
    return *cache_massimi_;
}

const board::BookChiusi& PontePortafoglio::book_chiusi() {
    if (!cache_chiusi_) {
        const std::optional<json> doc = carica_ ? carica_() : std::nullopt;
        cache_chiusi_ = doc ? board::book_con_stato(*doc, "chiuso") : board::BookChiusi{};
    }
    return *cache_chiusi_;
}

const board::BookChiusi& PontePortafoglio::book_limitati() {
    if (!cache_limitati_) {
        const std::optional<json> doc = carica_ ? carica_() : std::nullopt;
        cache_limitati_ = doc ? board::book_con_stato(*doc, "limitato") : board::BookChiusi{};
    }
    return *cache_limitati_;
}

void PontePortafoglio::_invalida_cache_portafoglio() {
    cache_.reset();
    cache_massimi_.reset();
    cache_chiusi_.reset();
    cache_limitati_.reset();
    _aggiorna_etichetta_budget_conti();
}

void PontePortafoglio::imposta_chip(QLabel* conti, QLabel* in_gioco) {
    lbl_conti_ = conti;
    lbl_in_gioco_ = in_gioco;
}

void PontePortafoglio::_aggiorna_etichetta_budget_conti() {
    if (lbl_conti_ == nullptr) {
        return;
    }
    std::optional<json> totali;
    if (carica_ && riepilogo_) {
        if (const auto doc = carica_()) {
            totali = riepilogo_(*doc);
        }
    }
    const board::TestiChip t = board::testi_chip_conti(totali);
    lbl_conti_->setText(QString::fromStdString(t.disponibile));
    if (lbl_in_gioco_ != nullptr) {
        lbl_in_gioco_->setText(QString::fromStdString(t.in_gioco));
    }
    if (t.tooltip) {
        lbl_conti_->setToolTip(QString::fromStdString(*t.tooltip));
        if (lbl_in_gioco_ != nullptr) {
            lbl_in_gioco_->setToolTip(QString::fromStdString(*t.tooltip));
        }
    }
}

} // namespace quillmere::app
