#pragma once

#include "base/campi_json.h"
#include "support/ui/banco_tabellone.h"

namespace quillmere::bench {

// A surebet of three legs with two alternatives each; `spostamento` moves the legs' odds.
json surebet_di_prova(int i, double spostamento = 0.0);
// The restore of `righe` such surebets.
json snapshot_di_prova(int righe);

// The board with the program's own logos and two accounts.
struct BancoDiProva : test::BancoTabellone {
    BancoDiProva()
        : BancoTabellone({.saldi = {{"snai", 40.0}, {"goldbet", 500.0}}, .icone_vuote = false}) {}
};

// Resident memory of this process, in KiB.
double memoria_residente_kb();

} // namespace quillmere::bench
