#pragma once

#include "support/server_redis_test.h"

#include <cstddef>
#include <string>

#include <QString>
#include <QStringList>

namespace quillmere::feed::test {

// What a series of SIGKILLs of a listening process left behind.
struct EsitoCicli {
    int cicli = 0;
    std::size_t pubblicate = 0;
    std::size_t perse = 0;               // published, never shown by any run
    std::size_t doppie = 0;              // shown more than once
    std::size_t doppie_non_recupero = 0; // shown again without the catch-up flag
    std::size_t righe = 0;
    int codice_finale = -1; // exit code of the last run, stopped with SIGTERM
    std::string ultima_pubblicata;
};

// Cycles to run: QUILLMERE_CICLI_UCCISIONE when set, else `predefiniti`.
int cicli_richiesti(int predefiniti);

// A publisher adds entries at `al_secondo` while `programma` (which prints one JSON line with
// "id" and "recupero" for each entry it has handled) is started and killed with SIGKILL at a
// random moment, `cicli` times; a last run, after the publisher stops, goes on until every
// entry has been shown and is then stopped with SIGTERM.
EsitoCicli esegui_cicli_uccisione(const quillmere::test::ServerRedisTest& server,
                                  const QString& programma, const QStringList& argomenti, int cicli,
                                  int al_secondo);

} // namespace quillmere::feed::test
