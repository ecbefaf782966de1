#pragma once

#include "base/tempo_iso.h"
#include "portfolio/documento.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::portfolio {

// Columns of the register table.
enum ColonnaRegistro : int {
    COL_DATA = 0,
    COL_MATCH = 1,
    COL_MERCATO = 2,
    COL_RISULTATO = 3,
    COL_PNL = 4,
    COL_GAMBE = 5,
    COL_EVENTO = 6,
};

// The state filter keys.
inline constexpr std::string_view FILTRO_TUTTE = "tutte";
inline constexpr std::string_view FILTRO_REFERTATE = "refertate";
inline constexpr std::string_view FILTRO_APERTE = "aperte";

// What the register lists: sessions created in [inizio, fine], never `annullata`.
struct CriteriRegistro {
    base::Istante inizio;
    base::Istante fine;
    std::string filtro = std::string(FILTRO_TUTTE);
    int colonna = COL_DATA;
    bool discendente = true;
};

// From 00:00:00 of the first day to the last microsecond of the second, local time.
CriteriRegistro periodo_registro(int anno_da, int mese_da, int giorno_da, int anno_a, int mese_a,
                                 int giorno_a);

// `creata_il` read as ISO 8601 (no offset: local time) within the bounds; unreadable: false.
bool sessione_nel_periodo(const Documento& sessione, base::Istante inizio, base::Istante fine);

bool passa_filtro_stato(const Documento& sessione, std::string_view filtro);

// Legs neither `non_fatta` nor `in_attesa`.
int gambe_visibili(const Documento& sessione);

// The direction a first click on a column selects.
bool discendente_per_colonna(int colonna);

// Sorts positions of `sessioni` by a column; stable, ties in document order; for columns 0 and
// 6 an empty key, for column 4 a null P&L, goes last in document order in both directions.
void _ordina_sessioni(std::vector<std::size_t>& posizioni, const Documento& sessioni, int colonna,
                      bool discendente);

// Positions in `documento["sessioni"]` of the rows to show, in document order.
std::vector<std::size_t> righe_filtrate(const Documento& documento, const CriteriRegistro& criteri);

// Positions in `documento["sessioni"]` of the rows to show, sorted.
std::vector<std::size_t> righe_registro(const Documento& documento, const CriteriRegistro& criteri);

} // namespace quillmere::portfolio
