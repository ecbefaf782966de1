#pragma once

#include "portfolio/documento.h"

#include <map>
#include <string>
#include <string_view>

namespace quillmere::portfolio {

// The catalogue's name of a bookmaker, else the key itself; empty for an empty key.
std::string _etichetta_book(std::string_view chiave);

// Register colours by key (`testo`, `muted`, `pnl_pos`, `badge_vinta_bg`, ...): the `notte`
// set, or the light set for any other theme.
using ColoriRegistro = std::map<std::string, std::string, std::less<>>;
const ColoriRegistro& _colori_registro(std::string_view tema);

struct BadgeRisultato {
    std::string testo;
    std::string sfondo;
    std::string colore;
};
BadgeRisultato _badge_risultato_sessione(const Documento& sessione, const ColoriRegistro& colori);

// The P&L badge of a period: colours by the sign of the total.
BadgeRisultato badge_realizzato(double pnl, const ColoriRegistro& colori);

// `pnl_pos` above 0.005, `pnl_neg` below -0.005, else `pnl_zero`.
const std::string& colore_pnl(double pnl, const ColoriRegistro& colori);

// dd/mm/yyyy HH:MM[:SS] in local time; empty for empty; the first 16 characters when unreadable.
std::string _formatta_istante_locale(std::string_view testo, bool secondi = false);

// Rich text of the legs cell: one block per visible leg, "—" when there is none.
std::string _html_gambe_registro(const Documento& sessione, const ColoriRegistro& colori);

// Row height for a session's visible legs.
int altezza_riga_registro(int gambe_visibili);

} // namespace quillmere::portfolio
