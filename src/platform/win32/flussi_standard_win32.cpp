#include "platform/nativo/flussi_standard.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace quillmere::platform::nativo {

namespace {

std::FILE* flusso_c(FlussoStandard flusso) {
    return flusso == FlussoStandard::uscita ? stdout : stderr;
}

int numero(FlussoStandard flusso) {
    return flusso == FlussoStandard::uscita ? 1 : 2;
}

#ifndef _UCRT
int apri_in_coda(const std::filesystem::path& file) {
    const int fd =
        ::_wopen(file.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
    return fd >= 0 ? fd : ::_wopen(L"NUL", _O_WRONLY | _O_BINARY);
}
#endif

} // namespace

bool flusso_presente(FlussoStandard flusso) {
    // Without a console the C runtime gives the stream no descriptor, or one with no handle.
    const int fd = ::_fileno(flusso_c(flusso));
    return fd >= 0 && ::_get_osfhandle(fd) >= 0;
}

void console_in_utf8() {
    ::SetConsoleOutputCP(CP_UTF8);
}

bool devia_flusso(FlussoStandard flusso, const std::filesystem::path& file) {
    std::FILE* f = flusso_c(flusso);
#ifdef _UCRT
    // The universal runtime reopens a stream that never had a handle.
    if (::_wfreopen(file.c_str(), L"ab", f) == nullptr &&
        ::_wfreopen(L"NUL", L"wb", f) == nullptr) {
        return false;
    }
#else
    // The older runtime (and wine's) refuses to reopen such a stream: the descriptor is put in
    // place under it instead, and the stream pointed at it.
    const int fd = apri_in_coda(file);
    if (fd < 0) {
        return false;
    }
    const bool fatto = ::_dup2(fd, numero(flusso)) == 0;
    ::_close(fd);
    if (!fatto) {
        return false;
    }
    std::fflush(f);
    f->_file = numero(flusso);
    std::clearerr(f);
#endif
    // Children and the fault report ask the system, not the C runtime, for the stream.
    ::SetStdHandle(flusso == FlussoStandard::uscita ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE,
                   reinterpret_cast<HANDLE>(::_get_osfhandle(numero(flusso))));
    return true;
}

} // namespace quillmere::platform::nativo
