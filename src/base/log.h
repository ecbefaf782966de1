#pragma once

#include <string_view>

namespace quillmere {

// Writes one log line to standard output and flushes it. Lines begin with their
// module in square brackets, e.g. "[vornic_config] ...". Safe from any thread.
void log_riga(std::string_view riga);

} // namespace quillmere
