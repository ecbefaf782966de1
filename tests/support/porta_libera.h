#pragma once

#include <cstdint>

namespace quillmere::test {

// A TCP port on 127.0.0.1 that was free a moment ago: someone else may take it before the
// caller binds it, so whoever starts a server on it checks that the answer is its own.
std::uint16_t porta_libera();

// A port on 127.0.0.1 that refuses every connection for as long as this lives: it is bound
// and never listens, so nobody else can start a server on it meanwhile.
class PortaChiusa final {
public:
    PortaChiusa();
    ~PortaChiusa();
    PortaChiusa(const PortaChiusa&) = delete;
    PortaChiusa& operator=(const PortaChiusa&) = delete;

    std::uint16_t porta() const { return porta_; }

private:
    int socket_ = -1;
    std::uint16_t porta_ = 0;
};

} // namespace quillmere::test
