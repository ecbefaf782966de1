#pragma once

#include "portfolio/documento.h"

#include <string>

namespace quillmere::portfolio {

// UTF-8 CSV with a header line and CRLF line ends: one row per leg (a session without legs gets
// one row with the leg columns empty) or one row per movement. Money has 2 decimals.
std::string csv_sessioni(const Documento& documento);
std::string csv_movimenti(const Documento& documento);

} // namespace quillmere::portfolio
