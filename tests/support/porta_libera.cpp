#include "support/porta_libera.h"

#include <QTcpServer>

namespace quillmere::test {

std::uint16_t porta_libera() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        return 0;
    }
    return server.serverPort();
}

} // namespace quillmere::test
