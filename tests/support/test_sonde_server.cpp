// The test servers judge readiness by identity, not by a bare connection.
#include "support/server_redis_test.h"
#include "support/sonde_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace quillmere::test;

// A stranger on 127.0.0.1: it accepts every connection and answers each with `risposta`.
class Estraneo final {
public:
    explicit Estraneo(std::string risposta, std::uint16_t porta = 0)
        : risposta_(std::move(risposta)) {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Lets bind take a port whose old connections are still in TIME_WAIT, as after a server
        // that has just stopped.
        const int si = 1;
        ::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &si, sizeof si);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // With 0 the kernel picks the port, and getsockname below reads back the real number.
        a.sin_port = htons(porta);
        ascolta_ = ::bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                   ::listen(socket_, 16) == 0;
        socklen_t l = sizeof a;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &l);
        porta_ = ntohs(a.sin_port);
        // The socket already listens when the thread starts, so a client that connects right after
        // construction waits in the queue instead of being refused.
        thread_ = std::thread([this] {
            while (true) {
                const int c = ::accept(socket_, nullptr, nullptr);
                if (c < 0) {
                    return;
                }
                // The request is read once and its content ignored. MSG_NOSIGNAL keeps a client
                // that has already hung up from ending the test with SIGPIPE.
                char buffer[512];
                (void)::recv(c, buffer, sizeof buffer, 0);
                (void)::send(c, risposta_.data(), risposta_.size(), MSG_NOSIGNAL);
                ::close(c);
            }
        });
    }
    // On Linux shutdown wakes the blocked accept, which then fails and ends the loop. The join has
    // to finish before the members go, because the thread reads them.
    ~Estraneo() {
        ::shutdown(socket_, SHUT_RDWR);
        ::close(socket_);
        thread_.join();
    }
    // The thread holds `this`, so the object cannot be copied.
    Estraneo(const Estraneo&) = delete;
    Estraneo& operator=(const Estraneo&) = delete;

    bool ascolta() const { return ascolta_; }
    std::uint16_t porta() const { return porta_; }

private:
    std::string risposta_;
    int socket_ = -1;
    bool ascolta_ = false;
    std::uint16_t porta_ = 0;
    std::thread thread_;
};

} // namespace

TEST(SondeServer, UnEstraneoSullaPortaNonPassaPerIlNostroServer) {
    // One canned answer and whether each probe should accept it. The last two rows hold what one
    // probe looks for, so a probe that refused everything would fail too.
    struct Caso {
        const char* risposta;
        bool redis;
        bool http;
    };
    const Caso casi[] = {
        {"", false, false},
        {"+OK\r\n", false, false},
        {"-ERR unknown command\r\n", false, false},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}", false, false},
        // The marker in the headers only is not an answer of ours.
        {"HTTP/1.1 200 OK\r\nX-M: contrassegno-1\r\nContent-Length: 2\r\n\r\n{}", false, false},
        {"HTTP/1.1 200 OK\r\nContent-Length: 16\r\n\r\n\"contrassegno-1\"", false, true},
        {"+OK\r\n+PONG\r\n", true, false},
    };
    for (const auto& c : casi) {
        Estraneo estraneo(c.risposta);
        ASSERT_TRUE(estraneo.ascolta());
        EXPECT_EQ(redis_nostro_risponde(estraneo.porta(), "utente", "password"), c.redis)
            << c.risposta;
        EXPECT_EQ(http_nostro_risponde(estraneo.porta(), "/stato", "\"contrassegno-1\""), c.http)
            << c.risposta;
    }
}

TEST(SondeServer, RedisRiavviatoSuUnaPortaPresaNelFrattempoNeCercaUnAltra) {
    ServerRedisTest server({QStringLiteral("--requirepass"), QStringLiteral("della-prova")});
    ASSERT_TRUE(server.avviato());
    EXPECT_EQ(server.cli({"PING"}, QStringLiteral("della-prova")).trimmed(), "PONG");

    // Restarted while its port is free: the same port.
    const std::uint16_t prima = server.porta();
    ASSERT_TRUE(server.riavvia());
    EXPECT_EQ(server.porta(), prima);

    server.ferma();
    // This +PONG would satisfy a check by PING alone; the probe also wants the +OK of AUTH before
    // it.
    Estraneo estraneo("+PONG\r\n", prima);
    ASSERT_TRUE(estraneo.ascolta());
    ASSERT_TRUE(server.riavvia());
    // The tries on the old port find it taken, so riavvia moves to another.
    EXPECT_NE(server.porta(), prima);
    // The password still works, since the new process gets the same extra options, and cli follows
    // the new port.
    EXPECT_EQ(server.cli({"PING"}, QStringLiteral("della-prova")).trimmed(), "PONG");
}
