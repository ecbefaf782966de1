/*
 * Tests whether a standard stream is open and redirects it to a file by replacing its descriptor,
 * so stdio and direct writes both follow.
 */
#include "platform/nativo/flussi_standard.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace quillmere::platform::nativo {

namespace {

int descrittore(FlussoStandard flusso) {
    return flusso == FlussoStandard::uscita ? STDOUT_FILENO : STDERR_FILENO;
}

} // namespace

bool flusso_presente(FlussoStandard flusso) {
    return ::fcntl(descrittore(flusso), F_GETFD) != -1;
}

void console_in_utf8() {}

bool devia_flusso(FlussoStandard flusso, const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        // The stream goes to /dev/null when the file cannot be opened, and this too returns true.
        fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    const int destinazione = descrittore(flusso);
    // dup2 clears close-on-exec on the copy: children inherit the log as their stream.
    const bool fatto = fd >= 0 && (fd == destinazione || ::dup2(fd, destinazione) >= 0);
    // If the stream was closed, open may have returned its very number, and closing that would
    // undo the redirection.
    if (fd >= 0 && fd != destinazione) {
        ::close(fd);
    }
    std::clearerr(flusso == FlussoStandard::uscita ? stdout : stderr);
    return fatto;
}

} // namespace quillmere::platform::nativo
