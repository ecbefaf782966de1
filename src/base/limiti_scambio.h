#pragma once

#include <cstddef>

namespace quillmere {

// The largest body of a portfolio exchange with the service, either way: the client sends
// nothing larger and reads nothing much larger, the service accepts the same. A portfolio of
// 20 000 sessions takes about 27 MB.
inline constexpr std::size_t LIMITE_SCAMBIO_PORTAFOGLIO = std::size_t{64} << 20;

} // namespace quillmere
