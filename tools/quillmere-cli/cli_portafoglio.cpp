#include "comandi.h"

#include <cstdio>

namespace quillmere::cli {

int comando_portafoglio(int, char**) {
    std::fprintf(stderr, "comando non ancora disponibile\n");
    return 2;
}

} // namespace quillmere::cli
