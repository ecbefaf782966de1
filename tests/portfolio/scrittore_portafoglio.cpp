// Saves the portfolio file in a loop until killed: each step is one locked update that adds a
// movement numbered after the ones already on disk. Used by the crash test. With a count and a
// bookmaker it deposits 1.00 on that bookmaker that many times, one locked update each, and ends.
#include "portfolio/vornic_portafoglio.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QCoreApplication>

using namespace quillmere::portfolio;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "uso: scrittore_portafoglio FILE [VOLTE BOOK]\n");
        return 2;
    }
    Archivio archivio(argv[1]);
    if (argc == 4) {
        const long volte = std::strtol(argv[2], nullptr, 10);
        for (long i = 0; i < volte; ++i) {
            archivio.aggiornamento_bloccato(
                [&](Documento& d) { regola_disponibile(d, argv[3], 1.0, "", "deposito"); });
        }
        return 0;
    }
    for (long passo = 0;; ++passo) {
        archivio.aggiornamento_bloccato([](Documento& d) {
            const std::size_t n = d["movimenti"].size();
            const std::string book = "book" + std::to_string(n % 3);
            // Mostly deposits, with withdrawals and a mark now and then.
            if (n % 7 == 3 && d["conti"].contains(book) &&
                d["conti"][book]["disponibile"].get<double>() > 1.0) {
                regola_disponibile(d, book, -0.75, "n" + std::to_string(n), "prelievo");
            } else {
                regola_disponibile(d, book, 1.25, "n" + std::to_string(n), "deposito");
            }
        });
        if (passo == 0) {
            std::printf("pronto\n");
            std::fflush(stdout);
        }
    }
}
