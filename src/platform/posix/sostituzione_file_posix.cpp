/*
 * Replaces a file's content through a temporary file, so that a reader opening the path finds the
 * old content or the new, not a mix. sostituisci_file writes and syncs the temporary, renames it
 * over the target, then syncs the folder. Renaming before the sync could leave a partial file
 * after a power loss. Both paths must be on the same file system, since rename does not cross from
 * one to another. A failure returns the step and its error code.
 */
#include "platform/nativo/sostituzione_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmere::platform::nativo {

namespace {

std::error_code ultimo_errore() {
    return {errno, std::generic_category()};
}

bool scrivi_tutto(int fd, std::string_view contenuto) {
    // write may accept fewer bytes than asked: if 4 of 10 are taken, the next round sends the
    // other 6.
    while (!contenuto.empty()) {
        const ssize_t n = ::write(fd, contenuto.data(), contenuto.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        contenuto.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

mode_t modo_di(const std::filesystem::path& percorso, PermessiFile permessi) {
    if (permessi == PermessiFile::come_il_vecchio) {
        struct stat vecchio {};
        // With no old file to copy from, the mode falls back to 0600.
        return ::stat(percorso.c_str(), &vecchio) == 0 ? (vecchio.st_mode & 07777) : mode_t{0600};
    }
    // The umask narrows 0666 at creation: with 022 the file gets 0644.
    return permessi == PermessiFile::solo_utente ? 0600 : 0666;
}

// The rename is durable only once the folder's entry is on the disk too.
void sincronizza_cartella(const std::filesystem::path& percorso) {
    const auto cartella =
        percorso.parent_path().empty() ? std::filesystem::path(".") : percorso.parent_path();
    const int fd = ::open(cartella.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

ErroreSostituzione sostituisci_file(const std::filesystem::path& percorso,
                                    const std::filesystem::path& temporaneo,
                                    std::string_view contenuto, PermessiFile permessi,
                                    bool esclusivo) {
    const mode_t modo = modo_di(percorso, permessi);
    const int fd = ::open(temporaneo.c_str(),
                          O_WRONLY | O_CREAT | O_CLOEXEC | (esclusivo ? O_EXCL : O_TRUNC), modo);
    // Nothing is unlinked here: with O_EXCL the file in the way was not made by this call.
    if (fd < 0) {
        return {PassoSostituzione::crea, ultimo_errore()};
    }
    // The error code is an argument so that errno is read before close and unlink can change it.
    const auto fallisci = [&](PassoSostituzione passo, std::error_code codice) {
        ::close(fd);
        ::unlink(temporaneo.c_str());
        return ErroreSostituzione{passo, codice};
    };
    // The mode given at creation is narrowed by the umask; an old file's mode is kept whole.
    if (permessi == PermessiFile::come_il_vecchio && ::fchmod(fd, modo) != 0) {
        return fallisci(PassoSostituzione::permessi, ultimo_errore());
    }
    if (!scrivi_tutto(fd, contenuto) || ::fsync(fd) != 0) {
        return fallisci(PassoSostituzione::scrivi, ultimo_errore());
    }
    // close can report a late write error. fallisci is not used from here on, as it would close
    // the descriptor a second time.
    if (::close(fd) != 0) {
        const std::error_code codice = ultimo_errore();
        ::unlink(temporaneo.c_str());
        return {PassoSostituzione::scrivi, codice};
    }
    if (::rename(temporaneo.c_str(), percorso.c_str()) != 0) {
        const std::error_code codice = ultimo_errore();
        ::unlink(temporaneo.c_str());
        return {PassoSostituzione::sostituisci, codice};
    }
    // The new content is already in place, so a failed folder sync is not reported.
    sincronizza_cartella(percorso);
    return {};
}

} // namespace quillmere::platform::nativo
