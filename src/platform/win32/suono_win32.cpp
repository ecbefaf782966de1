/*
 * Plays wave files and plain tones through Windows and locates the system's sound folder. Both
 * players clear the thread's last error before the call, so that a failure without a code of its
 * own becomes io_error instead of a stale code.
 */
#include "platform/nativo/ambiente.h"
#include "platform/nativo/suono.h"

// windows.h first: mmsystem.h needs its types.
// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

namespace quillmere::platform::nativo {

namespace {

std::error_code ultimo_errore() {
    const DWORD codice = ::GetLastError();
    // PlaySound does not always set one.
    return codice != 0 ? std::error_code(static_cast<int>(codice), std::system_category())
                       : std::make_error_code(std::errc::io_error);
}

} // namespace

bool suoni_di_sistema() {
    return true;
}

std::error_code suona_file_wave(const std::filesystem::path& file) {
    ::SetLastError(0);
    // SND_SYNC blocks the caller until the sound ends. SND_NODEFAULT keeps Windows from playing
    // its default sound for a missing file.
    if (::PlaySoundW(file.c_str(), nullptr, SND_FILENAME | SND_SYNC | SND_NODEFAULT)) {
        return {};
    }
    return ultimo_errore();
}

std::error_code suona_tono(unsigned frequenza_hz, unsigned durata_ms) {
    ::SetLastError(0);
    if (::Beep(frequenza_hz, durata_ms)) {
        return {};
    }
    return ultimo_errore();
}

std::string cartella_suoni_di_sistema() {
    const auto windir = variabile_ambiente("WINDIR");
    // An unset or empty WINDIR falls back to the usual folder.
    return (windir && !windir->empty() ? *windir : std::string("C:\\Windows")) + "\\Media";
}

} // namespace quillmere::platform::nativo
