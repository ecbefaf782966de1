#include "portfolio/file_portafoglio.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillmere::portfolio {

namespace {

std::string _errore_sistema(const char* cosa, const std::filesystem::path& percorso) {
    return std::string(cosa) + " " + percorso.string() + ": " + std::strerror(errno);
}

// A half-written temporary file is of no use to anyone.
void _rimuovi(const std::filesystem::path& temporaneo) {
    std::error_code err;
    std::filesystem::remove(temporaneo, err);
}

} // namespace

std::string FilePortafoglio::leggi(const std::filesystem::path& percorso) {
    std::ifstream in(percorso, std::ios::binary);
    if (!in) {
        throw std::runtime_error(_errore_sistema("impossibile aprire", percorso));
    }
    std::string contenuto;
    std::error_code err;
    const auto dimensione = std::filesystem::file_size(percorso, err);
    if (!err) {
        contenuto.reserve(static_cast<std::size_t>(dimensione));
    }
    char buf[1 << 16];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        contenuto.append(buf, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        throw std::runtime_error(_errore_sistema("errore di lettura di", percorso));
    }
    return contenuto;
}

void FilePortafoglio::scrivi_atomico(const std::filesystem::path& percorso,
                                     const std::filesystem::path& temporaneo,
                                     std::string_view contenuto) {
#ifdef _WIN32
    const int fd = ::_wopen(temporaneo.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY,
                            _S_IREAD | _S_IWRITE);
#else
    const int fd = ::open(temporaneo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
#endif
    if (fd < 0) {
        throw std::runtime_error(_errore_sistema("impossibile creare", temporaneo));
    }
#ifndef _WIN32
    // The file holds a person's money records: a new one is the user's alone, an existing one
    // keeps the mode it was given.
    struct stat esistente {};
    const mode_t modo =
        ::stat(percorso.c_str(), &esistente) == 0 ? (esistente.st_mode & 07777) : mode_t{0600};
    if (::fchmod(fd, modo) != 0) {
        const std::string messaggio =
            _errore_sistema("impossibile impostare i permessi di", temporaneo);
        ::close(fd);
        _rimuovi(temporaneo);
        throw std::runtime_error(messaggio);
    }
#endif
    std::size_t scritti = 0;
    while (scritti < contenuto.size()) {
        const std::size_t blocco = std::min<std::size_t>(contenuto.size() - scritti, 1 << 20);
#ifdef _WIN32
        const int n = ::_write(fd, contenuto.data() + scritti, static_cast<unsigned>(blocco));
#else
        const ssize_t n = ::write(fd, contenuto.data() + scritti, blocco);
#endif
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const std::string messaggio = _errore_sistema("errore di scrittura di", temporaneo);
#ifdef _WIN32
            ::_close(fd);
#else
            ::close(fd);
#endif
            _rimuovi(temporaneo);
            throw std::runtime_error(messaggio);
        }
        scritti += static_cast<std::size_t>(n);
    }
#ifdef _WIN32
    const bool sincronizzato = ::_commit(fd) == 0;
    const bool chiuso = ::_close(fd) == 0;
#else
    const bool sincronizzato = ::fsync(fd) == 0;
    const bool chiuso = ::close(fd) == 0;
#endif
    if (!sincronizzato || !chiuso) {
        const std::string messaggio = _errore_sistema("errore di scrittura di", temporaneo);
        _rimuovi(temporaneo);
        throw std::runtime_error(messaggio);
    }
    std::error_code err;
    std::filesystem::rename(temporaneo, percorso, err);
    if (err) {
        _rimuovi(temporaneo);
        throw std::runtime_error("impossibile sostituire " + percorso.string() + ": " +
                                 err.message());
    }
}

bool FilePortafoglio::blocca(const std::filesystem::path& file_lock, std::string* motivo) {
    if (bloccato()) {
        return true;
    }
    std::error_code err;
    blocco_ = platform::nativo::BloccoFile::prendi(file_lock, true, err);
    if (!blocco_.tenuto() && motivo) {
        *motivo = "impossibile bloccare " + file_lock.string() + ": " + err.message();
    }
    return blocco_.tenuto();
}

void FilePortafoglio::sblocca() {
    blocco_.rilascia();
}

} // namespace quillmere::portfolio
