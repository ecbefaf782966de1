/*
 * Starts a script under /bin/sh, detached from the program, and reports whether the start worked.
 * The program forks a middle child, which forks the grandchild that runs the script and exits at
 * once. A pipe carries an errno back from a failed fork or exec, while end of file means success.
 */
#include "platform/nativo/avvio_staccato.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quillmere::platform::nativo {

namespace {

// Between fork and exec only async-signal-safe calls.
[[noreturn]] void esegui_nipote(const char* cartella, const char* script, int segnala,
                                long massimo_fd) {
    // Blocked and ignored signals survive exec, so the mask is emptied and the default actions
    // restored; otherwise the script would inherit the program's settings.
    sigset_t tutti;
    sigemptyset(&tutti);
    sigprocmask(SIG_SETMASK, &tutti, nullptr);
    for (int s = 1; s < NSIG; ++s) {
        signal(s, SIG_DFL);
    }
    const int nulla = open("/dev/null", O_RDWR);
    if (nulla >= 0) {
        dup2(nulla, 0);
        dup2(nulla, 1);
        dup2(nulla, 2);
    }
    for (long fd = 3; fd < massimo_fd; ++fd) {
        // The pipe must stay open until exec, or a failure could not be reported.
        if (fd != segnala) {
            close(static_cast<int>(fd));
        }
    }
    if (chdir(cartella) != 0) {
        // The script works with absolute paths; the folder is only a courtesy.
    }
    char sh[] = "/bin/sh";
    char* argv[] = {sh, const_cast<char*>(script), nullptr};
    execve(sh, argv, environ);
    // Reached only when execve fails, since a successful one does not return.
    const int e = errno;
    [[maybe_unused]] const auto scritti = write(segnala, &e, sizeof e);
    _exit(127);
}

} // namespace

std::string avvia_script_staccato(const std::filesystem::path& script) {
    // Paths are prepared before the fork because building strings allocates memory, which is not
    // allowed between fork and exec in a program with threads.
    const std::string percorso = std::filesystem::absolute(script).string();
    const std::string cartella = std::filesystem::absolute(script).parent_path().string();
    long massimo_fd = sysconf(_SC_OPEN_MAX);
    // sysconf gives -1 when there is no fixed limit. The cap bounds the loop that closes
    // descriptors.
    if (massimo_fd <= 0 || massimo_fd > 65536) {
        massimo_fd = 65536;
    }
    int canale[2];
    if (pipe(canale) != 0) {
        return std::strerror(errno);
    }
    // Closed by a successful exec: the parent then reads nothing.
    fcntl(canale[0], F_SETFD, FD_CLOEXEC);
    fcntl(canale[1], F_SETFD, FD_CLOEXEC);
    const pid_t figlio = fork();
    if (figlio < 0) {
        const int e = errno;
        close(canale[0]);
        close(canale[1]);
        return std::strerror(e);
    }
    if (figlio == 0) {
        // A new session, then a second fork: the script is nobody's child and has no
        // terminal, so it outlives the program that started it.
        close(canale[0]);
        setsid();
        const pid_t nipote = fork();
        if (nipote < 0) {
            const int e = errno;
            [[maybe_unused]] const auto scritti = write(canale[1], &e, sizeof e);
            _exit(1);
        }
        if (nipote == 0) {
            esegui_nipote(cartella.c_str(), percorso.c_str(), canale[1], massimo_fd);
        }
        _exit(0);
    }
    // The parent's own write end must go first: while it is open, the read below would never reach
    // end of file.
    close(canale[1]);
    int stato = 0;
    // Collects the middle child, which exits right after its fork, so this wait does not last as
    // long as the script.
    while (waitpid(figlio, &stato, 0) < 0 && errno == EINTR) {
    }
    int errore_figlio = 0;
    ssize_t letti = 0;
    do {
        letti = read(canale[0], &errore_figlio, sizeof errore_figlio);
    } while (letti < 0 && errno == EINTR);
    close(canale[0]);
    // A whole int is the errno of a failed step; zero bytes mean that exec closed the pipe and the
    // script is running.
    if (letti == static_cast<ssize_t>(sizeof errore_figlio)) {
        return std::strerror(errore_figlio);
    }
    return {};
}

void termina_subito(int codice) {
    // _Exit does not flush stdio buffers, so pending output is written out first.
    std::fflush(nullptr);
    std::_Exit(codice);
}

} // namespace quillmere::platform::nativo
