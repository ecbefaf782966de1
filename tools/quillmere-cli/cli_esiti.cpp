#include "comandi.h"

#include <cstdio>

namespace quillmere::cli {

int comando_esiti(int, char**) {
    std::fprintf(stderr, "comando non ancora disponibile\n");
    return 2;
}

int comando_similarita(int, char**) {
    std::fprintf(stderr, "comando non ancora disponibile\n");
    return 2;
}

int comando_abbina(int, char**) {
    std::fprintf(stderr, "comando non ancora disponibile\n");
    return 2;
}

} // namespace quillmere::cli
