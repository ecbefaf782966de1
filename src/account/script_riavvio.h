#pragma once

#include <string>

namespace quillmere::account {

// Attempts of the script to move the running launcher aside, one second apart.
inline constexpr int MAX_TENTATIVI_RINOMINA = 20;

// What the install script is filled with; paths as UTF-8 text.
struct ParametriScript {
    std::string app;
    std::string pacchetto;
    std::string staging;
    std::string launcher;
    std::string log_fallimento;
    std::string lock;
    std::string script;
    long long pid = 0;
    int max_tentativi = MAX_TENTATIVI_RINOMINA;
};

// The Windows command script (CRLF line ends). Raises ErroreAggiornamento for a path that
// the script cannot carry (quotes, line breaks).
std::string _script_bat(const ParametriScript& parametri);
// The same steps as a POSIX shell script.
std::string _script_sh(const ParametriScript& parametri);
// The script for this system.
std::string genera_script_riavvio(const ParametriScript& parametri);

} // namespace quillmere::account
