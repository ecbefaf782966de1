#pragma once

#include "portfolio/documento.h"

#include <functional>
#include <string>
#include <string_view>

namespace quillmere::portfolio {

// How a spreadsheet of the user's language reads a CSV: the Italian one wants ";" between
// cells and a decimal comma, the international one "," and a decimal point.
struct FormatoCsv {
    char separatore = ',';
    bool virgola_decimale = false;
    // A UTF-8 byte order mark first, so that a spreadsheet does not read the text as ANSI.
    bool bom = false;
};

// ";" and the decimal comma when this system's locale writes decimals with a comma; with the BOM.
FormatoCsv formato_csv_del_sistema();

// The display name of a bookmaker key.
using NomeBookmaker = std::function<std::string(std::string_view chiave)>;

// CSV with a header line and CRLF line ends; money with 2 decimals, times as local
// "AAAA-MM-GG HH:MM:SS". Text cells that a spreadsheet would run as a formula (starting with
// "=", "+", "-", "@", a tab or a carriage return) get a leading apostrophe; numbers stay numbers.
// One row per session (its legs and turnover summed, its score, source and note):
std::string csv_sessioni(const Documento& documento, const FormatoCsv& formato = {},
                         const NomeBookmaker& nome = {});
// One row per leg, keyed by its session:
std::string csv_gambe(const Documento& documento, const FormatoCsv& formato = {},
                      const NomeBookmaker& nome = {});
// One row per movement:
std::string csv_movimenti(const Documento& documento, const FormatoCsv& formato = {},
                          const NomeBookmaker& nome = {});

} // namespace quillmere::portfolio
