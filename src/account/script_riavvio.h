#pragma once

#include <string>

namespace quillmere::account {

// Attempts of the script to move the running launcher aside, one second apart.
inline constexpr int MAX_TENTATIVI_RINOMINA = 20;
// Seconds the script waits for the new launcher to say it has started.
inline constexpr int ATTESA_CONFERMA_AVVIO_S = 60;
// The environment variable that gives the new launcher the file to write once started.
inline constexpr const char* VARIABILE_CONFERMA_AVVIO = "QUILLMERE_CONFERMA_AVVIO";

// What the install script is filled with; paths as UTF-8 text.
struct ParametriScript {
    std::string app;
    std::string pacchetto;
    std::string staging;
    std::string stato;
    std::string conferma;
    std::string launcher;
    std::string log_fallimento;
    std::string lock;
    std::string script;
    long long pid = 0;
    int max_tentativi = MAX_TENTATIVI_RINOMINA;
    int attesa_conferma_s = ATTESA_CONFERMA_AVVIO_S;
};

// The Windows command script (CRLF line ends). Raises ErroreAggiornamento for a path that
// the script cannot carry (quotes, line breaks).
std::string script_bat(const ParametriScript& parametri);
// The same steps as a POSIX shell script.
std::string script_sh(const ParametriScript& parametri);
// The script for this system.
std::string genera_script_riavvio(const ParametriScript& parametri);

} // namespace quillmere::account
