// The configuration file as the user (or another program) may have edited it.
#include "base/lettura_config.h"
#include "base/vornic_config.h"
#include "cartella_fuzz.h"

using namespace quillmere::base;

// The call to cartella_fuzz() comes first, so that its environment variables are set before
// PERCORSO_CONFIG() is asked for the path to overwrite.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    (void)quillmere::fuzz::cartella_fuzz();
    quillmere::fuzz::scrivi_file(PERCORSO_CONFIG(), quillmere::fuzz::come_testo(dati, n));
    const Config config = carica();
    // Each key is read as every type, so values of the wrong type reach each reader too. The
    // results are dropped: what matters is that no call crashes or throws.
    for (const char* chiave : {"tema", "soglia_profitto", "bookmaker", "url_redis", "etichette"}) {
        (void)leggi_numero(config, chiave);
        (void)leggi_intero(config, chiave);
        (void)leggi_bool(config, chiave);
        (void)leggi_testo(config, chiave);
        (void)leggi_lista_testi(config, chiave);
        (void)leggi_etichette(config, chiave);
    }
    (void)tema_config(config);
    (void)indirizzo_servizio(config);
    (void)provider_risultati(config);
    return 0;
}
