#include "support/cartella_portafoglio_test.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include <QProcess>

using namespace quillmere::portfolio;

using ConcorrenzaTest = CartellaPortafoglioTest;

// Three threads changing the same file through locked updates: each update appends one mark to
// its thread's note and counts it, so a lost update shows as a missing mark. The hook runs once
// per update.
TEST_F(ConcorrenzaTest, TreThreadCinquecentoAggiornamentiCiascuno) {
    constexpr int THREAD = 3;
    constexpr int AGGIORNAMENTI = 500;
    std::atomic<int> hook{0};
    QObject::connect(archivio_.get(), &Archivio::salvato, [&](const Documento&) { ++hook; });
    auto segno = [](int i) {
        return std::string(1, static_cast<char>('a' + i % 26));
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < THREAD; ++t) {
        threads.emplace_back([this, t, &segno] {
            const std::string book = "book" + std::to_string(t);
            for (int i = 0; i < AGGIORNAMENTI; ++i) {
                archivio_->aggiornamento_bloccato([&](Documento& d) {
                    Documento& conto = assicurati_conto(d, book);
                    conto["note"] = conto["note"].get<std::string>() + segno(i);
                    conto["disponibile"] = conto["disponibile"].get<double>() + 1.0;
                });
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    const Documento d = archivio_->carica();
    std::string attesa;
    for (int i = 0; i < AGGIORNAMENTI; ++i) {
        attesa += segno(i);
    }
    for (int t = 0; t < THREAD; ++t) {
        const Documento& conto = d["conti"]["book" + std::to_string(t)];
        EXPECT_EQ(conto["note"], attesa);
        EXPECT_EQ(conto["disponibile"], static_cast<double>(AGGIORNAMENTI));
    }
    EXPECT_EQ(hook.load(), THREAD * AGGIORNAMENTI);
}

// Two stores of one file in one process (two windows' worth of writers): their locked updates
// exclude each other through the lock file, and neither store's kept copy hides the other's
// writes. Each also emits only its own saves.
TEST_F(ConcorrenzaTest, DueArchiviDelloStessoFileNonPerdonoAggiornamenti) {
    constexpr int AGGIORNAMENTI = 200;
    Archivio altro(percorso_);
    std::atomic<int> salvati_qui{0};
    std::atomic<int> salvati_altro{0};
    QObject::connect(archivio_.get(), &Archivio::salvato, [&](const Documento&) { ++salvati_qui; });
    QObject::connect(&altro, &Archivio::salvato, [&](const Documento&) { ++salvati_altro; });
    auto deposita = [](Archivio& archivio, const char* book) {
        for (int i = 0; i < AGGIORNAMENTI; ++i) {
            (void)archivio.carica_condivisa();
            archivio.aggiornamento_bloccato(
                [&](Documento& d) { regola_disponibile(d, book, 1.0, "", "deposito"); });
        }
    };
    std::thread primo([&] { deposita(*archivio_, "qui"); });
    std::thread secondo([&] { deposita(altro, "altro"); });
    primo.join();
    secondo.join();
    for (Archivio* a : {archivio_.get(), &altro}) {
        const auto d = a->carica_condivisa();
        EXPECT_EQ(d->at("conti")["qui"]["disponibile"], static_cast<double>(AGGIORNAMENTI));
        EXPECT_EQ(d->at("conti")["altro"]["disponibile"], static_cast<double>(AGGIORNAMENTI));
        EXPECT_EQ(d->at("movimenti").size(), 2u * AGGIORNAMENTI);
    }
    EXPECT_EQ(salvati_qui.load(), AGGIORNAMENTI);
    EXPECT_EQ(salvati_altro.load(), AGGIORNAMENTI);
}

// Two other processes deposit on their own bookmakers while this one deposits on its own and
// reads between its updates (the reads keep the last parsed document): every deposit of every
// writer is on disk at the end.
TEST_F(ConcorrenzaTest, TreProcessiConLaCopiaInMemoriaNonPerdonoDepositi) {
    constexpr int VOLTE = 150;
    archivio_->salva(documento_vuoto());
    std::vector<std::unique_ptr<QProcess>> figli;
    for (const char* book : {"altro1", "altro2"}) {
        auto& figlio = figli.emplace_back(std::make_unique<QProcess>());
        figlio->start(QStringLiteral(SCRITTORE_PORTAFOGLIO),
                      {QString::fromStdString(percorso_.string()), QString::number(VOLTE),
                       QString::fromUtf8(book)});
        ASSERT_TRUE(figlio->waitForStarted(30000));
    }
    for (int i = 0; i < VOLTE; ++i) {
        (void)archivio_->carica_condivisa();
        archivio_->aggiornamento_bloccato(
            [](Documento& d) { regola_disponibile(d, "qui", 1.0, "", "deposito"); });
        (void)archivio_->carica_condivisa();
    }
    for (auto& figlio : figli) {
        ASSERT_TRUE(figlio->waitForFinished(120000));
        ASSERT_EQ(figlio->exitCode(), 0) << figlio->readAllStandardError().toStdString();
    }
    const auto d = archivio_->carica_condivisa();
    for (const char* book : {"qui", "altro1", "altro2"}) {
        EXPECT_EQ(d->at("conti")[book]["disponibile"], static_cast<double>(VOLTE)) << book;
    }
    EXPECT_EQ(d->at("movimenti").size(), 3u * VOLTE);
}

// The copy kept in memory stands for the exact bytes it was read from: a file rewritten with
// the same size and the same modification time is read again.
TEST_F(ConcorrenzaTest, FileRiscrittoConStesseDimensioniEDataSiRilegge) {
    Documento d = documento_vuoto();
    assicurati_conto(d, "snai")["note"] = "aaaa";
    archivio_->salva(d);
    const auto prima = archivio_->carica_condivisa();
    EXPECT_EQ(prima.get(), archivio_->carica_condivisa().get()) << "stessi byte: stessa copia";
    const auto ora = std::filesystem::last_write_time(percorso_);
    std::string testo = leggi(percorso_);
    testo.replace(testo.find("aaaa"), 4, "bbbb");
    scrivi(percorso_, testo);
    std::filesystem::last_write_time(percorso_, ora);
    const auto dopo = archivio_->carica_condivisa();
    EXPECT_EQ(dopo->at("conti")["snai"]["note"], "bbbb");
    EXPECT_EQ(prima->at("conti")["snai"]["note"], "aaaa") << "chi la tiene non la vede cambiare";
}

// A locked update never changes the document a reader holds, and each update starts from the
// one before, whether it takes over the kept document or copies it.
TEST_F(ConcorrenzaTest, ILettoriTengonoLaLoroCopiaMentreGliAggiornamentiScrivono) {
    archivio_->aggiornamento_bloccato(
        [](Documento& d) { regola_disponibile(d, "snai", 10.0, "", "deposito"); });
    const auto tenuto = archivio_->carica_condivisa();
    for (int i = 0; i < 3; ++i) {
        archivio_->aggiornamento_bloccato(
            [](Documento& d) { regola_disponibile(d, "snai", 1.0, "", "deposito"); });
    }
    EXPECT_EQ(tenuto->at("conti")["snai"]["disponibile"], 10.0);
    EXPECT_EQ(tenuto->at("movimenti").size(), 1u);
    const auto dopo = archivio_->carica_condivisa();
    EXPECT_EQ(dopo->at("conti")["snai"]["disponibile"], 13.0);
    EXPECT_EQ(dopo->at("movimenti").size(), 4u);
    EXPECT_EQ(*dopo, Documento::parse(leggi(percorso_))) << "in memoria come su disco";
}
