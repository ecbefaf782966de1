#include "platform/nativo/cartella_locale.h"

#include <cstdlib>

namespace quillmere::platform::nativo {

namespace {

std::string variabile(const char* nome) {
    const char* valore = std::getenv(nome);
    return valore ? std::string(valore) : std::string();
}

} // namespace

std::string cartella_dati_locale() {
    for (const char* nome : {"LOCALAPPDATA", "XDG_DATA_HOME"}) {
        if (std::string valore = variabile(nome); !valore.empty()) {
            return valore;
        }
    }
    const std::string casa = variabile("HOME");
    return casa.empty() ? std::string() : casa + "/.local/share";
}

} // namespace quillmere::platform::nativo
