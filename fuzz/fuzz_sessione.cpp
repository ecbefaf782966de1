// The saved session file.
#include "account/sessione_locale.h"
#include "cartella_fuzz.h"

using namespace quillmere::account;

// Writes the fuzzer's bytes to the path where the program keeps its session, then runs the session
// loader on them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    (void)quillmere::fuzz::cartella_fuzz();
    static const auto file = percorso_sessione();
    quillmere::fuzz::scrivi_file(file, quillmere::fuzz::come_testo(dati, n));
    (void)carica_sessione_locale();
    return 0;
}
