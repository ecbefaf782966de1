// The tools' listening loop: a stop asked for at any moment of the start-up ends it.

#include "comune/ascolto_http.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>

using quillmere::strumenti::AscoltoHttp;
using namespace std::chrono_literals;

namespace {

// True when ascolta() returned within the time; otherwise the loop is stopped the plain way.
bool finisce(httplib::Server& server, std::future<void>& ascolto) {
    if (ascolto.wait_for(10s) == std::future_status::ready) {
        return true;
    }
    while (!server.is_running()) {
        std::this_thread::sleep_for(1ms);
    }
    server.stop();
    return false;
}

} // namespace

TEST(AscoltoHttp, UnoStopPrimaDelCicloLoImpedisce) {
    httplib::Server server;
    ASSERT_GT(server.bind_to_any_port("127.0.0.1"), 0);
    AscoltoHttp ascolto(server);
    ascolto.ferma();
    auto fine = std::async(std::launch::async, [&] { ascolto.ascolta(); });
    EXPECT_TRUE(finisce(server, fine));
}

TEST(AscoltoHttp, UnoStopMentreIlCicloParteOGiraLoFinisce) {
    // No pause, then pauses around the moment httplib's loop begins.
    for (const auto pausa : {0us, 50us, 200us, 1000us, 20000us}) {
        for (int i = 0; i < 20; ++i) {
            SCOPED_TRACE(std::to_string(pausa.count()) + " us, giro " + std::to_string(i));
            httplib::Server server;
            ASSERT_GT(server.bind_to_any_port("127.0.0.1"), 0);
            AscoltoHttp ascolto(server);
            auto fine = std::async(std::launch::async, [&] { ascolto.ascolta(); });
            std::this_thread::sleep_for(pausa);
            ascolto.ferma();
            ascolto.ferma();
            ASSERT_TRUE(finisce(server, fine));
        }
    }
}
