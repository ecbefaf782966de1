// The portfolio file as a crash, another device or a hand edit may have left it.
#include "cartella_fuzz.h"
#include "portfolio/archivio.h"
#include "portfolio/errore_portafoglio.h"

using namespace quillmere::portfolio;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    static const auto file = quillmere::fuzz::cartella_fuzz() / "portafoglio.json";
    quillmere::fuzz::scrivi_file(file, quillmere::fuzz::come_testo(dati, n));
    try {
        Archivio archivio(file);
        const Documento documento = archivio.carica_in_lettura();
        (void)testo_documento(documento);
    } catch (const ErroreFilePortafoglio&) {
    }
    return 0;
}
