#pragma once

#include "partite_sim.h"

#include <string>
#include <vector>

namespace quillmere::sim {

// HTML pages of the two page sources, written only as far as the client reads them.

// A Futbol24 team page: the rendered result rows and the same results as embedded data.
std::string pagina_futbol24(const std::string& squadra,
                            const std::vector<const PartitaSim*>& partite);

// A page that exists for no team ("Page Not Found"), long enough to look like a real one.
std::string pagina_non_trovata();

// A Scoremer team or league page: one table row per result.
std::string pagina_scoremer(const std::string& titolo,
                            const std::vector<const PartitaSim*>& partite);

// What a site shows an address it refuses.
std::string pagina_ip_bloccato();

// The slugs the sites give a team and a league.
std::string slug_scoremer(const std::string& nome);
inline constexpr const char* LEGA_KOLMONEN_SCOREMER = "finland-kolmonen-1271";

} // namespace quillmere::sim
