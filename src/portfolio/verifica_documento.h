#pragma once

#include "portfolio/documento.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillmere::portfolio {

// Why a document, read from the file or pulled from the service, cannot be taken as this
// account's portfolio; empty when it can. Looks at what the operations would trust: the
// top-level lists and maps have their shapes; every amount (balance, movement, realised
// profit) is a finite number within IMPORTO_MASSIMO, stored as a number, not as text; a stake
// is a number above zero within the bound; a recorded owner is a text and, when `proprietario`
// is given, that account (another account's document is never ours). Missing and null fields,
// and records that are not objects, are left to the load and the migration, which skip them.
// Changes nothing.
std::vector<std::string> motivi_documento_non_valido(const Documento& documento,
                                                     std::string_view proprietario = {});

// The reasons on one line, for the log and for a message.
std::string unisci_motivi(const std::vector<std::string>& motivi);

} // namespace quillmere::portfolio
