/*
 * Builds a board wired to the fixture's own fields: settings go in by pointer, balances and clock
 * through lambdas that read the field at each call.
 */
#include "support/ui/banco_tabellone.h"

#include <utility>

namespace quillmere::test {

BancoTabellone::BancoTabellone(OpzioniBanco opzioni)
    : config(std::move(opzioni.config))
    , saldi(std::move(opzioni.saldi))
    , ora(opzioni.ora.value_or(0.0)) {
    board::TabelloneSurebet::Dipendenze d;
    d.config = &config;
    d.salva_config = std::move(opzioni.salva_config);
    // The lambda holds `this`, so the fixture must stay at one address while the board uses it.
    d.saldi = [this]() -> const board::MappaSaldi& {
        return saldi;
    };
    d.notificatore = opzioni.notificatore;
    if (opzioni.ora.has_value()) {
        d.adesso = [this] {
            return ora;
        };
    }
    if (opzioni.icone_vuote) {
        d.icone = &icone;
    }
    tabellone = std::make_unique<board::TabelloneSurebet>(std::move(d), opzioni.genitore);
}

} // namespace quillmere::test
