#include "platform/file_atomico.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillmere::platform {

namespace {

std::filesystem::path percorso_temporaneo(const std::filesystem::path& percorso) {
    static std::atomic<unsigned> contatore{0};
    std::random_device rd;
    const auto suffisso = std::to_string(rd()) + "-" + std::to_string(contatore++);
    auto tmp = percorso;
    tmp += ".tmp-" + suffisso;
    return tmp;
}

void imposta_errore(std::string* errore, const std::string& testo) {
    if (errore) {
        *errore = testo;
    }
}

#ifndef _WIN32
bool scrivi_tutto(int fd, std::string_view contenuto) {
    const char* p = contenuto.data();
    std::size_t resto = contenuto.size();
    while (resto > 0) {
        const ssize_t n = ::write(fd, p, resto);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += n;
        resto -= static_cast<std::size_t>(n);
    }
    return true;
}
#endif

} // namespace

bool scrivi_file_atomico(const std::filesystem::path& percorso, std::string_view contenuto,
                         std::string* errore, bool solo_utente) {
    const auto tmp = percorso_temporaneo(percorso);
    std::error_code err;
#ifdef _WIN32
    (void)solo_utente; // the per-user folder already keeps other users out
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(contenuto.data(), static_cast<std::streamsize>(contenuto.size()));
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(tmp, err);
            imposta_errore(errore, "scrittura di " + tmp.string() + " non riuscita");
            return false;
        }
    }
#else
    const mode_t modo = solo_utente ? 0600 : 0666;
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modo);
    if (fd < 0) {
        imposta_errore(errore, tmp.string() + ": " + std::strerror(errno));
        return false;
    }
    const bool scritto = scrivi_tutto(fd, contenuto) && ::fsync(fd) == 0;
    const int errno_scrittura = errno;
    if (::close(fd) != 0 || !scritto) {
        std::filesystem::remove(tmp, err);
        imposta_errore(errore,
                       tmp.string() + ": " + std::strerror(scritto ? errno : errno_scrittura));
        return false;
    }
#endif
    std::filesystem::rename(tmp, percorso, err);
    if (err) {
        std::error_code ignora;
        std::filesystem::remove(tmp, ignora);
        imposta_errore(errore, percorso.string() + ": " + err.message());
        return false;
    }
    return true;
}

} // namespace quillmere::platform
