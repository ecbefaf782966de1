#include "base/versione.h"
#include "comandi.h"

#include <cstdio>
#include <cstring>

namespace {

struct Comando {
    const char* nome;
    int (*esegui)(int, char**);
    const char* descrizione;
};

constexpr Comando COMANDI[] = {
    {"stakes", quillmere::cli::comando_stakes, "ripartizione delle puntate di una surebet"},
    {"portafoglio", quillmere::cli::comando_portafoglio, "riepilogo, movimenti ed export CSV"},
    {"esiti", quillmere::cli::comando_esiti, "esiti vincenti e rimborsati da un punteggio"},
    {"similarita", quillmere::cli::comando_similarita, "similarita' tra nomi di squadre"},
    {"abbina", quillmere::cli::comando_abbina, "abbina una sessione a una fixture"},
    {"ascolta", quillmere::cli::comando_ascolta, "consuma il flusso Redis senza interfaccia"},
};

void stampa_uso() {
    std::fprintf(stderr, "Uso: quillmere-cli COMANDO [opzioni]\n\nComandi:\n");
    for (const auto& c : COMANDI) {
        std::fprintf(stderr, "  %-12s %s\n", c.nome, c.descrizione);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        stampa_uso();
        return 2;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("quillmere-cli %s (build %d)\n", quillmere::VERSIONE_PUBBLICA,
                    quillmere::VERSIONE_LAB);
        return 0;
    }
    for (const auto& c : COMANDI) {
        if (std::strcmp(argv[1], c.nome) == 0) {
            return c.esegui(argc - 2, argv + 2);
        }
    }
    stampa_uso();
    return 2;
}
