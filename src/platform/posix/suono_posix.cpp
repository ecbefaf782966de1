/*
 * Offers no sound playback: both play functions return not_supported, and only the folder lookup
 * consults the environment.
 */
#include "platform/nativo/suono.h"

#include <cstdlib>

namespace quillmere::platform::nativo {

bool suoni_di_sistema() {
    return false;
}

std::error_code suona_file_wave(const std::filesystem::path&) {
    return std::make_error_code(std::errc::not_supported);
}

std::error_code suona_tono(unsigned, unsigned) {
    return std::make_error_code(std::errc::not_supported);
}

std::string cartella_suoni_di_sistema() {
    const char* windir = std::getenv("WINDIR");
    // A WINDIR of "/w" gives "/w/Media"; unset or empty gives an empty string.
    return windir && *windir ? std::string(windir) + "/Media" : std::string();
}

} // namespace quillmere::platform::nativo
