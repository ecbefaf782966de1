#pragma once

#include "settlement/accesso_http_fonti.h"
#include "settlement/impostazioni_fonti.h"
#include "settlement/registro_fonti.h"

#include <memory>

namespace quillmere::settlement {

// libcurl clients (the browser-like one when this libcurl has it) over fresh tables. The
// program makes one and hands it to every caller, so they share the tables and their lock.
std::shared_ptr<AccessoHttpFonti> crea_accesso_http_fonti();

// A registry with the feed and JSON sources whose base address is set.
std::unique_ptr<RegistroFonti> crea_registro_fonti_http(const ImpostazioniFonti& impostazioni,
                                                        std::shared_ptr<AccessoHttpFonti> http);

} // namespace quillmere::settlement
