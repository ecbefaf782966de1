// The sign-in service's bound on password checks at once: a burst waits for its turn, and
// never more run together than the bound.

#include "lab_auth_server/limite_verifiche.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using quillmere::lab_auth_server::LimiteVerifiche;
using namespace std::chrono_literals;

TEST(LimiteVerifiche, ABurstNeverRunsMoreChecksAtOnceThanTheBound) {
    LimiteVerifiche limite(4);
    std::atomic<int> dentro{0};
    std::atomic<int> massimo_osservato{0};
    std::atomic<int> eseguite{0};
    std::vector<std::thread> fili;
    for (int i = 0; i < 60; ++i) {
        fili.emplace_back([&] {
            const auto posto = limite.entra(30s);
            ASSERT_TRUE(posto.has_value());
            const int ora = ++dentro;
            int visto = massimo_osservato.load();
            while (ora > visto && !massimo_osservato.compare_exchange_weak(visto, ora)) {
            }
            std::this_thread::sleep_for(5ms);
            --dentro;
            ++eseguite;
        });
    }
    for (std::thread& f : fili) {
        f.join();
    }
    EXPECT_EQ(eseguite.load(), 60);
    EXPECT_LE(massimo_osservato.load(), 4);
    EXPECT_EQ(limite.massimo_contemporanei(), 4);
}

TEST(LimiteVerifiche, ACheckThatFindsNoPlaceInTimeIsNotRunAndAPlaceComesBack) {
    LimiteVerifiche limite(1);
    {
        const auto primo = limite.entra(1s);
        ASSERT_TRUE(primo.has_value());
        EXPECT_FALSE(limite.entra(50ms).has_value());
    }
    EXPECT_TRUE(limite.entra(50ms).has_value());
    EXPECT_EQ(limite.massimo_contemporanei(), 1);
}
