#pragma once

#include "portfolio/documento.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillmere::portfolio {

// Why a document, read from the file or pulled from the service, cannot be taken as this
// account's portfolio; empty when it can. Looks at what the operations trust without checking:
// the lists and maps have their shapes; every amount (balance, movement, realised profit) is a
// finite number within IMPORTO_MASSIMO, stored as a number, not as text; a stake is a number
// above zero and within the bound; odds are finite numbers; a recorded owner is a text and,
// when `proprietario` is given, that account (another account's document is never ours).
// Missing and null fields are left to the load and the migration. Changes nothing.
std::vector<std::string> motivi_documento_non_valido(const Documento& documento,
                                                     std::string_view proprietario = {});

} // namespace quillmere::portfolio
