/*
 * Plays one sound request at a time on a worker thread and falls back from file to tone to
 * terminal bell. The flag occupato_ admits a single request, and the worker clears it as its last
 * act. The registro function is called on that worker, so it must be fit for use from another
 * thread.
 */
#include "platform/nativo/suonatore_nativo.h"

#include "platform/nativo/flussi_standard.h"
#include "platform/nativo/suono.h"

#include <cstdio>

namespace quillmere::platform::nativo {

SuonatoreNativo::SuonatoreNativo(Registro registro)
    : registro_(std::move(registro)) {}

SuonatoreNativo::~SuonatoreNativo() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool SuonatoreNativo::avvia(RichiestaSuono richiesta) {
    // The exchange tests and claims in one step: of two simultaneous callers, only one sees false
    // and goes on.
    if (occupato_.exchange(true)) {
        return false;
    }
    // The previous worker has already cleared the flag, so this join is brief. It is needed
    // because assigning over a joinable std::thread ends the program.
    if (thread_.joinable()) {
        thread_.join();
    }
    thread_ = std::thread([this, richiesta = std::move(richiesta)] {
        suona(richiesta);
        occupato_ = false;
    });
    return true;
}

void SuonatoreNativo::suona(const RichiestaSuono& richiesta) {
    if (richiesta.file) {
        const std::error_code err = suona_file_wave(*richiesta.file);
        if (!err) {
            return;
        }
        const std::u8string nome = richiesta.file->u8string();
        registro_("Riproduzione di " + std::string(nome.begin(), nome.end()) + " non riuscita (" +
                  err.message() + "), suono il tono.");
    }
    for (int i = 0; i < richiesta.ripetizioni; ++i) {
        if (const std::error_code err = suona_tono(richiesta.frequenza_hz, richiesta.durata_ms)) {
            registro_("Beep non riuscito (" + err.message() + ").");
            if (flusso_presente(FlussoStandard::uscita)) {
                std::fputs("\a\a", stdout);
                std::fflush(stdout);
            }
            // The first failed tone ends the loop, so the bell is not repeated for the remaining
            // repetitions.
            return;
        }
    }
}

} // namespace quillmere::platform::nativo
