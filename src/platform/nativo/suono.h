#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace quillmere::platform::nativo {

// True where the calls below play anything (Windows); elsewhere they answer
// std::errc::not_supported and the caller uses another player.
bool suoni_di_sistema();

// Plays a wave file with the system's player and returns when it has ended. A missing or
// unplayable file is an error, never the system's default sound in its place.
std::error_code suona_file_wave(const std::filesystem::path& file);

// A tone of `frequenza_hz` for `durata_ms`, returning when it has ended.
std::error_code suona_tono(unsigned frequenza_hz, unsigned durata_ms);

// The system's sound folder as UTF-8: `Media` under %WINDIR%, C:\Windows\Media when WINDIR
// is unset on Windows; elsewhere WINDIR's Media when set, else empty.
std::string cartella_suoni_di_sistema();

} // namespace quillmere::platform::nativo
