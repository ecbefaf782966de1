#pragma once

#include <functional>

namespace quillmere::base {

// Runs `lavoro` on a thread of its own and waits for it while the event loop keeps turning
// (user input excluded), so that a window disabled meanwhile still paints. For requests that
// end within their own time-out.
void esegui_senza_bloccare(const std::function<void()>& lavoro);

} // namespace quillmere::base
