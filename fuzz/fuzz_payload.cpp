// Payload texts as they arrive from the stream.
#include "cartella_fuzz.h"
#include "feed/messaggio_surebet.h"

using namespace quillmere::feed;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    const auto decodificato = decodifica_payload(quillmere::fuzz::come_testo(dati, n));
    // Text that is refused ends the run here; the message may be dereferenced only after this
    // check.
    if (!decodificato) {
        return 0;
    }
    const Surebet& m = *decodificato.messaggio;
    (void)tipo_messaggio(m);
    (void)chiave_riga(m, "1-0");
    if (const auto it = m.find("trovata_il"); it != m.end()) {
        (void)secondi_epoca(*it);
    }
    // The legs are walked only when they are an array. Each leg serves as both arguments of
    // quota_effettiva, and an absent "gambe_tolte" is replaced by an empty Surebet.
    if (const auto gambe = m.find("gambe"); gambe != m.end() && gambe->is_array()) {
        for (const auto& gamba : *gambe) {
            (void)quota_effettiva(gamba, gamba);
            (void)gamba_tolta(gamba, m.value("gambe_tolte", Surebet()));
        }
    }
    (void)dividi_snapshot(m, "id");
    return 0;
}
