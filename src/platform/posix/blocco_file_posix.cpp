/*
 * Holds an exclusive flock on a file for as long as a movable object lives. prendi opens and
 * locks, then the descriptor passes from object to object by moves until rilascia unlocks and
 * closes it. The value -1 marks an object that holds nothing.
 */
#include "platform/nativo/blocco_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace quillmere::platform::nativo {

BloccoFile::BloccoFile(BloccoFile&& altro) noexcept
    : maniglia_(std::exchange(altro.maniglia_, -1)) {}

BloccoFile& BloccoFile::operator=(BloccoFile&& altro) noexcept {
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
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        err.assign(errno, std::generic_category());
        return {};
    }
    // A signal can interrupt the wait, so EINTR tries again. With LOCK_NB a lock held elsewhere
    // ends the loop at once and is reported as resource_unavailable_try_again.
    while (::flock(fd, LOCK_EX | (attendi ? 0 : LOCK_NB)) != 0) {
        if (errno != EINTR) {
            err = errno == EWOULDBLOCK
                      ? std::make_error_code(std::errc::resource_unavailable_try_again)
                      : std::error_code(errno, std::generic_category());
            ::close(fd);
            return {};
        }
    }
    return BloccoFile(fd);
}

void BloccoFile::rilascia() {
    if (maniglia_ == -1) {
        return;
    }
    const int fd = static_cast<int>(std::exchange(maniglia_, -1));
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

} // namespace quillmere::platform::nativo
