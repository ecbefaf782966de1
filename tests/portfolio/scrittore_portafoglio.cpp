// Saves the portfolio file in a loop until killed: each step is one locked update that adds a
// movement numbered after the ones already on disk. Used by the crash test.
#include "portfolio/vornic_portafoglio.h"

#include <cstdio>
#include <string>

#include <QCoreApplication>

using namespace quillmere::portfolio;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: scrittore_portafoglio FILE\n");
        return 2;
    }
    imposta_percorso_file(argv[1]);
    for (long passo = 0;; ++passo) {
        aggiornamento_bloccato([](Documento& d) {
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
