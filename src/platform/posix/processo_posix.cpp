/*
 * Tells whether a process is still running, by probing its id with signal 0 and then reading its
 * state from /proc.
 */
#include "platform/nativo/processo.h"

#include <cerrno>
#include <fstream>
#include <signal.h>
#include <string>
#include <unistd.h>

namespace quillmere::platform::nativo {

namespace {

// A zombie still answers kill(pid, 0); its state in /proc says it has ended.
bool zombie(std::int64_t pid) {
    std::ifstream stato("/proc/" + std::to_string(pid) + "/stat");
    std::string riga;
    if (!std::getline(stato, riga)) {
        return false;
    }
    // The process name may itself contain ')', so the last one counts: in "42 (a) b) Z 1" the
    // state is two places after it.
    const auto chiusa = riga.rfind(')');
    return chiusa != std::string::npos && chiusa + 2 < riga.size() &&
           (riga[chiusa + 2] == 'Z' || riga[chiusa + 2] == 'X');
}

} // namespace

bool processo_vivo(std::int64_t pid) {
    // kill gives zero and negative ids a meaning of their own, as groups of processes.
    if (pid <= 0) {
        return false;
    }
    // EPERM means that the process exists but may not be signalled.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) {
        return false;
    }
    return !zombie(pid);
}

std::int64_t processo_corrente() {
    return static_cast<std::int64_t>(::getpid());
}

} // namespace quillmere::platform::nativo
