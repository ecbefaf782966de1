#include "base/numeri.h"
#include "support/cartella_portafoglio_test.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <thread>

#include <QProcess>

using namespace quillmere::portfolio;

using CrashTest = CartellaPortafoglioTest;

// A writer killed with SIGKILL at random moments: the file always loads as a whole document
// whose balances equal the movements on disk, and nothing that reached the disk goes missing.
TEST_F(CrashTest, UccisoAMetaSalvataggioIlFileRestaCoerente) {
    Documento d = documento_vuoto();
    for (int i = 0; i < 3000; ++i) {
        regola_disponibile(d, "book" + std::to_string(i % 3), 1.25, "n" + std::to_string(i),
                           "deposito");
    }
    archivio_->salva(d);

    std::mt19937 caso(12345);
    std::size_t movimenti_visti = d["movimenti"].size();
    // A few kills in every run; QUILLMERE_UCCISIONI_PORTAFOGLIO=1000 for a long campaign by hand.
    const char* richieste = std::getenv("QUILLMERE_UCCISIONI_PORTAFOGLIO");
    const int giri = richieste ? std::max(1, std::atoi(richieste)) : 30;
    int file_corrotti = 0;
    for (int giro = 0; giro < giri; ++giro) {
        SCOPED_TRACE("giro " + std::to_string(giro));
        QProcess figlio;
        figlio.start(QStringLiteral(SCRITTORE_PORTAFOGLIO),
                     {QString::fromStdString(percorso_.string())});
        ASSERT_TRUE(figlio.waitForStarted(30000));
        ASSERT_TRUE(figlio.waitForReadyRead(30000));
        std::this_thread::sleep_for(std::chrono::microseconds(caso() % 40000));
        figlio.kill();
        ASSERT_TRUE(figlio.waitForFinished(30000));
        ASSERT_EQ(figlio.exitStatus(), QProcess::CrashExit);

        // The file itself is a whole document; loading it changes nothing.
        const std::string testo = leggi(percorso_);
        const Documento su_disco = Documento::parse(testo, nullptr, false);
        file_corrotti += su_disco.is_discarded() ? 1 : 0;
        ASSERT_FALSE(su_disco.is_discarded()) << "file non valido dopo l'uccisione";
        const Documento caricato = archivio_->carica();
        ASSERT_EQ(caricato, su_disco);
        for (const auto& f : altri_file()) {
            ASSERT_EQ(f.extension(), ".tmp") << f; // no copy of an unreadable file
        }

        const auto& movimenti = caricato["movimenti"];
        ASSERT_GE(movimenti.size(), movimenti_visti);
        movimenti_visti = movimenti.size();
        std::map<std::string, double> somme;
        for (std::size_t i = 0; i < movimenti.size(); ++i) {
            ASSERT_EQ(movimenti[i]["note"], "n" + std::to_string(i));
            somme[movimenti[i]["bookmaker"].get<std::string>()] +=
                movimenti[i]["importo"].get<double>();
        }
        for (const auto& [book, somma] : somme) {
            EXPECT_EQ(caricato["conti"][book]["disponibile"].get<double>(),
                      quillmere::arrotonda(somma, 2))
                << book;
        }
    }
    EXPECT_GT(movimenti_visti, 3000u);
    std::printf("%d uccisioni, %d file corrotti, %zu movimenti\n", giri, file_corrotti,
                movimenti_visti);
}
