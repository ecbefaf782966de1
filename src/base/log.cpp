/*
 * Writes log lines to standard output; one mutex is held over the text, its newline and the flush,
 * so lines from different threads cannot mix.
 */
#include "base/log.h"

#include <cstdio>
#include <mutex>

namespace quillmere {

void log_riga(std::string_view riga) {
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    std::fwrite(riga.data(), 1, riga.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace quillmere
