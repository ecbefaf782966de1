/*
 * Hands out loopback port numbers in two ways: one is released before the caller gets it, the
 * other stays bound to a socket for the life of its object.
 */
#include "support/porta_libera.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTcpServer>

namespace quillmere::test {

std::uint16_t porta_libera() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        return 0;
    }
    return server.serverPort();
}

PortaChiusa::PortaChiusa() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is zero here, so bind lets the kernel choose one; getsockname below reads back
    // which.
    sockaddr_in indirizzo{};
    indirizzo.sin_family = AF_INET;
    indirizzo.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (socket_ < 0 ||
        ::bind(socket_, reinterpret_cast<sockaddr*>(&indirizzo), sizeof indirizzo) != 0) {
        return;
    }
    socklen_t lunghezza = sizeof indirizzo;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&indirizzo), &lunghezza);
    porta_ = ntohs(indirizzo.sin_port);
}

PortaChiusa::~PortaChiusa() {
    if (socket_ >= 0) {
        ::close(socket_);
    }
}

} // namespace quillmere::test
