#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace quillmere::platform::nativo {

struct RichiestaSuono {
    std::optional<std::filesystem::path> file; // none: the tone
    unsigned frequenza_hz = 1000;
    unsigned durata_ms = 350;
    int ripetizioni = 2;
};

// Plays one sound at a time with the system's calls on a thread of its own, so that the
// caller never waits for it (they block for the length of the sound, and longer when the
// audio device hangs). A file that fails falls back to the tone, a tone that fails to the
// terminal's bell on standard output; each failure is told to `registro`.
class SuonatoreNativo final {
public:
    using Registro = std::function<void(const std::string& riga)>;

    explicit SuonatoreNativo(Registro registro);
    SuonatoreNativo(const SuonatoreNativo&) = delete;
    SuonatoreNativo& operator=(const SuonatoreNativo&) = delete;
    // Waits for the sound that is playing.
    ~SuonatoreNativo();

    // Starts the sound and returns at once; false, and nothing started, while one plays.
    bool avvia(RichiestaSuono richiesta);
    bool occupato() const { return occupato_.load(); }

private:
    void suona(const RichiestaSuono& richiesta);

    Registro registro_;
    std::thread thread_;
    std::atomic<bool> occupato_{false};
};

} // namespace quillmere::platform::nativo
