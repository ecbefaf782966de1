#pragma once

// The board's names for the shared field readers, for callers not yet moved to
// base/campi_json.h; no reader lives here.
#include "base/campi_json.h"

namespace quillmere::board {

using quillmere::array_campo;
using quillmere::contiene_testo;
using quillmere::json;
using quillmere::numero;
using quillmere::numero_campo;
using quillmere::testo_campo;
using quillmere::vero_campo;

} // namespace quillmere::board
