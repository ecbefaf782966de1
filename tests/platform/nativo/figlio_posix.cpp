/*
 * Starts the helper with fork and execv and keeps its process id for the later calls. Collecting
 * with waitpid frees that id, so waiting alone has to leave the zombie in place. The destructor
 * kills and collects a child that was not collected before.
 */
#include "figlio.h"

#include <csignal>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace quillmere::test {

Figlio::Figlio(const std::vector<std::string>& argomenti, SenzaFlussi senza) {
    std::vector<std::string> tutti{programma_figlio()};
    tutti.insert(tutti.end(), argomenti.begin(), argomenti.end());
    std::vector<char*> argv;
    for (auto& a : tutti) {
        argv.push_back(a.data());
    }
    // execv needs a null after the last pointer. The pointers lead into tutti, which must not
    // change before the call.
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork non riuscita");
    }
    if (pid == 0) {
        if (senza.uscita) {
            ::close(STDOUT_FILENO);
        }
        if (senza.errore) {
            ::close(STDERR_FILENO);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    pid_ = pid;
}

Figlio::~Figlio() {
    if (!raccolto_) {
        ::kill(static_cast<pid_t>(pid_), SIGKILL);
        raccogli();
    }
}

void Figlio::aspetta_fine() {
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
}

int Figlio::raccogli() {
    int stato = 0;
    while (::waitpid(static_cast<pid_t>(pid_), &stato, 0) < 0 && errno == EINTR) {
    }
    raccolto_ = true;
    // A child ended by a signal has no exit code and gives -1.
    return WIFEXITED(stato) ? WEXITSTATUS(stato) : -1;
}

std::string programma_figlio() {
    return QUILLMERE_NATIVO_FIGLIO;
}

} // namespace quillmere::test
