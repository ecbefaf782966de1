#pragma once

#include "portfolio/documento.h"

#include <string>
#include <vector>

namespace quillmere::portfolio {

// Which copy of a document a merge kept for a record.
enum class Lato { locale, remoto };

// A session changed on both devices in ways that cannot both hold (settled differently, edited
// on one and deleted on the other): one copy was kept whole, with its movements.
struct ConflittoSessione {
    std::string sessione_id;
    std::string match;
    Lato tenuta = Lato::remoto;
};

struct EsitoUnione {
    Documento documento;
    std::vector<ConflittoSessione> conflitti;
};

// Three-way merge of the portfolio: `base` is the copy both sides started from, `locale` this
// device's, `remoto` the copy the service accepted. Movements, sessions and legs go by id,
// accounts by key; a record changed on one side only takes that change. Each balance follows
// the merged movements (base balance plus what each side added minus what it removed), so a
// deposit is neither counted twice nor dropped. The same session changed on both sides is
// merged leg by leg when the changes touch different legs and neither side settled it;
// otherwise the service's copy wins, and an edit beats a delete. The result keeps the local
// document's top-level keys and order, with `version` from the remote copy; `_sync_versione`
// is left to the caller.
EsitoUnione unisci_documenti(const Documento& base, const Documento& locale,
                             const Documento& remoto);

} // namespace quillmere::portfolio
