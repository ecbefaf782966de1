/*
 * Writes a file whole or not at all, by choosing a temporary name beside the target and leaving
 * the writing and renaming to nativo::sostituisci_file.
 */
#include "platform/file_atomico.h"

#include "platform/nativo/sostituzione_file.h"

#include <atomic>
#include <random>

namespace quillmere::platform {

namespace {

std::filesystem::path percorso_temporaneo(const std::filesystem::path& percorso) {
    static std::atomic<unsigned> contatore{0};
    std::random_device rd;
    const auto suffisso = std::to_string(rd()) + "-" + std::to_string(contatore++);
    auto tmp = percorso;
    // Appends to the file name without a separator, so "a.key" becomes something like
    // "a.key.tmp-123-0" in the same folder. The counter keeps names apart within the process even
    // if the random number repeats.
    tmp += ".tmp-" + suffisso;
    return tmp;
}

} // namespace

bool scrivi_file_atomico(const std::filesystem::path& percorso, std::string_view contenuto,
                         std::string* errore, bool solo_utente) {
    const auto tmp = percorso_temporaneo(percorso);
    const auto esito = nativo::sostituisci_file(
        percorso, tmp, contenuto,
        solo_utente ? nativo::PermessiFile::solo_utente : nativo::PermessiFile::predefiniti, true);
    if (esito && errore) {
        // The message names the target when the final rename failed, the temporary file for the
        // earlier steps.
        const bool rinomina = esito.passo == nativo::PassoSostituzione::sostituisci;
        *errore = (rinomina ? percorso : tmp).string() + ": " + esito.codice.message();
    }
    return !esito;
}

} // namespace quillmere::platform
