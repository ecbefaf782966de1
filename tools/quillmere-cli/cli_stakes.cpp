#include "comandi.h"

#include <cstdio>

namespace quillmere::cli {

int comando_stakes(int, char**) {
    std::fprintf(stderr, "comando non ancora disponibile\n");
    return 2;
}

} // namespace quillmere::cli
