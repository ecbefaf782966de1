#include "app/flussi_output.h"

#include "base/cartella_dati.h"
#include "platform/nativo/flussi_standard.h"

#include <cstdio>
#include <iostream>

namespace quillmere::app {

namespace {

constexpr const char* NOME_LOG = "gui_client_log.txt";

} // namespace

void _prepara_flussi_di_output() {
    using platform::nativo::FlussoStandard;
    const bool ha_out = platform::nativo::flusso_presente(FlussoStandard::uscita);
    const bool ha_err = platform::nativo::flusso_presente(FlussoStandard::errore);
    if (ha_out && ha_err) {
        // Log lines are UTF-8; a failure leaves the console as it was.
        platform::nativo::console_in_utf8();
        std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
        return;
    }
    const auto log = cartella_base() / NOME_LOG;
    static ScrittoreNullo nullo;
    if (!ha_out) {
        if (!platform::nativo::devia_flusso(FlussoStandard::uscita, log)) {
            std::cout.rdbuf(&nullo);
        }
        std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    }
    if (!ha_err) {
        if (!platform::nativo::devia_flusso(FlussoStandard::errore, log)) {
            std::cerr.rdbuf(&nullo);
        }
    }
}

} // namespace quillmere::app
