#include "app/flussi_output.h"

#include "base/cartella_dati.h"
#include "platform/cartelle.h"

#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quillmere::app {

namespace {

constexpr const char* NOME_LOG = "gui_client_log.txt";

bool flusso_presente(std::FILE* f) {
#ifdef _WIN32
    const int fd = _fileno(f);
    return fd >= 0 && _get_osfhandle(fd) >= 0;
#else
    const int fd = ::fileno(f);
    return fd >= 0 && ::fcntl(fd, F_GETFD) != -1;
#endif
}

#ifndef _WIN32
int apri_in_coda(const char* percorso) {
    return ::open(percorso, O_WRONLY | O_APPEND | O_CREAT, 0644);
}
#endif

} // namespace

void _prepara_flussi_di_output() {
    const bool ha_out = flusso_presente(stdout);
    const bool ha_err = flusso_presente(stderr);
    if (ha_out && ha_err) {
#ifdef _WIN32
        // Log lines are UTF-8; a failure leaves the console as it was.
        SetConsoleOutputCP(CP_UTF8);
#endif
        std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
        return;
    }
    const std::string log = (cartella_base() / NOME_LOG).string();
#ifdef _WIN32
    for (std::FILE* f : {stdout, stderr}) {
        if ((f == stdout ? ha_out : ha_err)) {
            continue;
        }
        if (std::freopen(log.c_str(), "a", f) == nullptr) {
            std::freopen("NUL", "w", f);
        }
        std::setvbuf(f, nullptr, _IOLBF, BUFSIZ);
    }
#else
    int fd = apri_in_coda(log.c_str());
    if (fd < 0) {
        fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    static _ScrittoreNullo nullo;
    if (!ha_out) {
        if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) {
            std::cout.rdbuf(&nullo);
        }
        std::clearerr(stdout);
        std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    }
    if (!ha_err) {
        if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0) {
            std::cerr.rdbuf(&nullo);
        }
        std::clearerr(stderr);
    }
    if (fd > STDERR_FILENO) {
        ::close(fd);
    }
#endif
}

} // namespace quillmere::app
