#pragma once

#include "base/campi_json.h"
#include "board/alternative.h"
#include "board/conti_chiusi.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillmere::board {

// Balance map from a portfolio document: every key of `conti` to its `disponibile`
// rounded to 2 decimals.
MappaSaldi mappa_disponibili_da_documento(const json& documento);

// The maximum stake an account accepts (`puntata_massima`, optional) for every key of `conti`
// that sets one above 0.
MappaSaldi mappa_massimi_da_documento(const json& documento);

// The keys of `conti` whose account has this `stato` ("chiuso", "limitato").
BookChiusi book_con_stato(const json& documento, std::string_view stato);

// How the stake cell of a leg or alternative row is to be styled against the balance.
struct StileSaldoStake {
    enum class Esito {
        base,          // base colour, not bold, nothing else
        invariato,     // the stake is not a number: leave the cells alone
        coperto,       // base colour, not bold, balance tooltip, bookmaker back to base
        insufficiente, // warning colour and bold, warning tooltip, bookmaker cell flagged
    };
    Esito esito = Esito::base;
    std::string tooltip;
};
StileSaldoStake stile_saldo_stake(const std::string& bookmaker, const json& stake, int decimali,
                                  const MappaSaldi& saldi);

// Texts of the two header chips and their shared tooltip.
struct TestiChip {
    std::string disponibile;
    std::string in_gioco;
    std::optional<std::string> tooltip; // nothing: leave the tooltips as they are
};
// Totals of the accounts (`n_conti`, `disponibile`, `impegnato`, `saldo_contabile`),
// or nothing when the portfolio could not be read.
TestiChip testi_chip_conti(const std::optional<json>& riepilogo);

} // namespace quillmere::board
