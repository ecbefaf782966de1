#include "platform/nativo/processo.h"

#include <windows.h>

namespace quillmere::platform::nativo {

bool processo_vivo(std::int64_t pid) {
    if (pid <= 0) {
        return false;
    }
    HANDLE h = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                             static_cast<DWORD>(pid));
    if (h == nullptr) {
        // Another user's process cannot be opened but is running.
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    }
    // A handle to an ended process stays valid until its last holder closes it.
    const bool vivo = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    ::CloseHandle(h);
    return vivo;
}

std::int64_t processo_corrente() {
    return static_cast<std::int64_t>(::GetCurrentProcessId());
}

} // namespace quillmere::platform::nativo
