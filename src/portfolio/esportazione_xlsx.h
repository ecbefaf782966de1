#pragma once

#include "portfolio/documento.h"
#include "portfolio/esportazione_csv.h"
#include "portfolio/statistiche.h"

#include <filesystem>
#include <string>

namespace quillmere::portfolio {

// Writes a workbook readable in any locale: sheets "Sessioni", "Gambe" and "Movimenti" with the
// columns of the CSV export (numbers as numbers, times as dates), and "Riepilogo" with the
// statistics of the period named by `periodo`. Empty on success, otherwise what went wrong.
std::string scrivi_xlsx(const std::filesystem::path& percorso, const Documento& documento,
                        const Statistiche& statistiche, const std::string& periodo,
                        const NomeBookmaker& nome = {});

} // namespace quillmere::portfolio
