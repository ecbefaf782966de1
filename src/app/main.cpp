#include "app/versione.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Quillmere %s (build %d)\n", quillmere::VERSIONE_PUBBLICA,
                        quillmere::VERSIONE_LAB);
            return 0;
        }
    }
    return 0;
}
