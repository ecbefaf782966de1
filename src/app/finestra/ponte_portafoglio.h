#pragma once

#include "base/campi_json.h"
#include "board/alternative.h"
#include "board/conti_chiusi.h"

#include <functional>
#include <optional>

class QLabel;

namespace quillmere::app {

// Ties the board to the portfolio: the cached balance map and the header chips.
class PontePortafoglio final {
public:
    using json = quillmere::json;
    // Loads the portfolio document; nothing when it cannot be read.
    using CaricaDocumento = std::function<std::optional<json>()>;
    // The account totals of a document (`n_conti`, `disponibile`, `impegnato`,
    // `saldo_contabile`); nothing on failure.
    using Riepilogo = std::function<std::optional<json>(const json& documento)>;

    PontePortafoglio(CaricaDocumento carica, Riepilogo riepilogo);

    // The balance map, built from a fresh load only when empty.
    const board::MappaSaldi& _mappa_disponibili_conti();
    // Bookmaker to its account's maximum stake, cached with the balances.
    const board::MappaSaldi& mappa_massimi_conti();
    // Bookmakers whose account is closed, and limited, cached with the balances.
    const board::BookChiusi& book_chiusi();
    const board::BookChiusi& book_limitati();
    // Empties the balance map and refreshes the chips.
    void _invalida_cache_portafoglio();
    // Refreshes the two header chips (nothing when the first is absent).
    void _aggiorna_etichetta_budget_conti();

    void imposta_chip(QLabel* conti, QLabel* in_gioco);
    int caricamenti() const { return caricamenti_; }

private:
    CaricaDocumento carica_;
    Riepilogo riepilogo_;
    std::optional<board::MappaSaldi> cache_;
    std::optional<board::MappaSaldi> cache_massimi_;
    std::optional<board::BookChiusi> cache_chiusi_;
    std::optional<board::BookChiusi> cache_limitati_;
    QLabel* lbl_conti_ = nullptr;
    QLabel* lbl_in_gioco_ = nullptr;
    int caricamenti_ = 0;
};

} // namespace quillmere::app
