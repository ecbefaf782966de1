#include "support/cartella_portafoglio_test.h"

#include <atomic>
#include <thread>

using namespace quillmere::portfolio;

using ConcorrenzaTest = CartellaPortafoglioTest;

// Three threads changing the same file through locked updates: each update appends one mark to
// its thread's note and counts it, so a lost update shows as a missing mark. The hook runs once
// per update.
TEST_F(ConcorrenzaTest, TreThreadCinquecentoAggiornamentiCiascuno) {
    constexpr int THREAD = 3;
    constexpr int AGGIORNAMENTI = 500;
    std::atomic<int> hook{0};
    registra_hook_salvataggio([&](const Documento&) { ++hook; });
    auto segno = [](int i) {
        return std::string(1, static_cast<char>('a' + i % 26));
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < THREAD; ++t) {
        threads.emplace_back([t, &segno] {
            const std::string book = "book" + std::to_string(t);
            for (int i = 0; i < AGGIORNAMENTI; ++i) {
                aggiornamento_bloccato([&](Documento& d) {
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
    const Documento d = carica();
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
