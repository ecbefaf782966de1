// The cursor file as another process (or a damaged disk) may have left it.
#include "cartella_fuzz.h"
#include "feed/cursore_redis.h"
#include "feed/id_stream.h"

using namespace quillmere::feed;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
    const auto testo = quillmere::fuzz::come_testo(dati, n);
    const auto file = quillmere::fuzz::cartella_fuzz() / "cursore" / NOME_FILE_CURSORE;
    quillmere::fuzz::scrivi_file(file, testo);
    TempiCursore tempi;
    tempi.backoff = std::chrono::milliseconds(0);
    CursoreRedis cursore(
        PercorsiCursore{file, std::nullopt, std::nullopt, std::nullopt}, [](std::string_view) {},
        tempi);
    const std::string letto = cursore.leggi();
    if (letto != "$" && !id_cursore_valido(letto)) {
        __builtin_trap(); // a cursor handed out must be usable
    }
    (void)coppia_id(testo);
    (void)id_maggiore(testo, letto);
    return 0;
}
