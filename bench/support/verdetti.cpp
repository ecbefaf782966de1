/*
 * Prints one tab-separated line per goal and remembers whether one was missed. The flag is only
 * ever set, so a later success cannot clear an earlier miss, and esito() is meaningful once all
 * goals are judged.
 */
#include "verdetti.h"

#include <cstdio>

namespace quillmere::bench {

namespace {

void stampa(const std::string& obiettivo, const std::string& cifra, const char* esito) {
    std::printf("VERDETTO\t%s\t%s\t%s\n", obiettivo.c_str(), cifra.c_str(), esito);
    std::fflush(stdout);
}

} // namespace

void Verdetti::giudica(const std::string& obiettivo, const std::string& cifra, bool raggiunto) {
    mancato_ = mancato_ || !raggiunto;
    stampa(obiettivo, cifra, raggiunto ? "raggiunto" : "MANCATO");
}

void Verdetti::non_eseguito(const std::string& obiettivo, const std::string& motivo) {
    mancato_ = true;
    stampa(obiettivo, motivo, "NON ESEGUITO");
}

int Verdetti::esito() const {
    return mancato_ ? 1 : 0;
}

} // namespace quillmere::bench
