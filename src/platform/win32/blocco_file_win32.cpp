/*
 * Holds an exclusive lock on a file through LockFileEx for as long as a movable object lives.
 * prendi opens the file and locks its first byte, and rilascia unlocks the same byte and closes
 * the handle. The handle is kept as an integer, with -1 for an object that holds nothing.
 */
#include "platform/nativo/blocco_file.h"

#include <utility>
#include <windows.h>

namespace quillmere::platform::nativo {

namespace {

HANDLE maniglia(std::intptr_t valore) {
    return reinterpret_cast<HANDLE>(valore);
}

} // namespace

BloccoFile::BloccoFile(BloccoFile&& altro) noexcept
    : maniglia_(std::exchange(altro.maniglia_, -1)) {}

BloccoFile& BloccoFile::operator=(BloccoFile&& altro) noexcept {
    // Without this test a self-assignment would release the lock it should keep.
    if (this != &altro) {
        rilascia();
        maniglia_ = std::exchange(altro.maniglia_, -1);
    }
    return *this;
}

BloccoFile::~BloccoFile() {
    rilascia();
}

BloccoFile BloccoFile::prendi(const std::filesystem::path& file, bool attendi,
                              std::error_code& err) {
    err.clear();
    // Full sharing lets other processes open the file too, so they compete at the lock, where
    // waiting is possible, and not at the open.
    HANDLE h = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        err.assign(static_cast<int>(::GetLastError()), std::system_category());
        return {};
    }
    // The zeroed offset and the length of 1 select byte 0, which can be locked even in an empty
    // file. UnlockFileEx must name the same range.
    OVERLAPPED ov{};
    const DWORD modo = LOCKFILE_EXCLUSIVE_LOCK | (attendi ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    if (!::LockFileEx(h, modo, 0, 1, 0, &ov)) {
        // The code is read before CloseHandle can change it.
        const DWORD codice = ::GetLastError();
        err = codice == ERROR_LOCK_VIOLATION
                  ? std::make_error_code(std::errc::resource_unavailable_try_again)
                  : std::error_code(static_cast<int>(codice), std::system_category());
        ::CloseHandle(h);
        return {};
    }
    return BloccoFile(reinterpret_cast<std::intptr_t>(h));
}

void BloccoFile::rilascia() {
    if (maniglia_ == -1) {
        return;
    }
    HANDLE h = maniglia(std::exchange(maniglia_, -1));
    OVERLAPPED ov{};
    ::UnlockFileEx(h, 0, 1, 0, &ov);
    ::CloseHandle(h);
}

} // namespace quillmere::platform::nativo
