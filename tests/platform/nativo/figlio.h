#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillmere::test {

// A second real process running the `nativo_figlio` helper, killed and collected when the
// object goes.
// Which standard streams a child starts without.
struct SenzaFlussi {
    bool uscita = false;
    bool errore = false;
};

class Figlio final {
public:
    explicit Figlio(const std::vector<std::string>& argomenti, SenzaFlussi senza = {});
    Figlio(const Figlio&) = delete;
    Figlio& operator=(const Figlio&) = delete;
    ~Figlio();

    std::int64_t pid() const { return pid_; }
    // Waits for the end but leaves the process uncollected (still known to the system).
    void aspetta_fine();
    // Collects it; its id is then free. Returns the exit code.
    int raccogli();

private:
    std::int64_t pid_ = -1;
    std::intptr_t maniglia_ = -1;
    bool raccolto_ = false;
};

// The path of the helper program beside the test program.
std::string programma_figlio();

} // namespace quillmere::test
