#pragma once

namespace quillmere::platform::nativo {

// The system this build is for, for the few choices that are names rather than calls (the
// launcher's name, the install script's language).
#ifdef _WIN32
inline constexpr bool SU_WINDOWS = true;
#else
inline constexpr bool SU_WINDOWS = false;
#endif

} // namespace quillmere::platform::nativo
