// One device of an account for the two-device sync tests: the portfolio sync of the program
// on a portfolio file of its own, driven line by line on standard input. Answers begin with
// "» " (the log shares standard output). The token comes in QUILLMERE_TOKEN_PROVA.
//   deposita BOOK IMPORTO NOTA  a deposit, saved as the accounts panel saves it
//   segna SUREBET ESITO BOOK QUOTA STAKE  a leg placed on a two-way surebet named SUREBET
//   tick                    the main window's sync tick (a pull; its answer: 1 when applied)
//   attendi MS              lets the sync work for MS milliseconds
//   stampa                  the portfolio file on one line
#include "account/sessione_auth.h"
#include "account/vornic_portafoglio_sync.h"
#include "portfolio/vornic_portafoglio.h"

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

using namespace quillmere;

namespace {

void rispondi(const std::string& testo) {
    std::cout << "» " << testo << std::endl;
}

void attendi(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::cerr << "uso: dispositivo_sync FILE URL\n";
        return 2;
    }
    portfolio::Archivio archivio{std::filesystem::path(argv[1])};
    account::SessioneAuth sessione;
    sessione.email = "mario@esempio.it";
    sessione.token = qEnvironmentVariable("QUILLMERE_TOKEN_PROVA").toStdString();
    account::SyncPortafoglio sync(archivio);
    sync.avvia(sessione, argv[2]);

    std::string riga;
    while (std::getline(std::cin, riga)) {
        std::istringstream in(riga);
        std::string comando;
        in >> comando;
        if (comando == "deposita") {
            std::string book;
            std::string nota;
            double importo = 0;
            in >> book >> importo >> nota;
            archivio.aggiornamento_bloccato([&](portfolio::Documento& d) {
                portfolio::regola_disponibile(d, book, importo, nota, "deposito");
            });
            rispondi("ok");
        } else if (comando == "segna") {
            std::string surebet, esito, book;
            double quota = 0, stake = 0;
            in >> surebet >> esito >> book >> quota >> stake;
            const portfolio::Documento messaggio = {
                {"id", surebet},
                {"match", surebet},
                {"gambe",
                 {{{"esito", "1"}, {"bookmaker", book}, {"quota", quota}},
                  {{"esito", "2"}, {"bookmaker", book}, {"quota", quota}}}}};
            archivio.aggiornamento_bloccato([&](portfolio::Documento& d) {
                portfolio::segna_giocata(d, {.surebet = messaggio,
                                             .esito = esito,
                                             .bookmaker = book,
                                             .quota_giocata = quota,
                                             .stake = stake});
            });
            rispondi("ok");
        } else if (comando == "tick") {
            rispondi(sync.pull_e_applica() ? "1" : "0");
        } else if (comando == "attendi") {
            int ms = 0;
            in >> ms;
            attendi(ms);
            rispondi("ok");
        } else if (comando == "stampa") {
            rispondi(archivio.carica().dump());
        } else {
            rispondi("?");
        }
    }
    sync.ferma();
    return 0;
}
