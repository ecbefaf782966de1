/*
 * Turns faults into readable text: demangled stack traces for normal code, and a report written by
 * a signal handler for fatal signals. installa_gestore_guasti has to run first, since it fills
 * percorso_segnali and scarto_utc, which gestore_segnale then reads. The handler appends the date,
 * the signal and the raw stack to the report and to standard error, then lets the default action
 * end the process. The functions that build a std::string are for normal code, because they
 * allocate.
 */
#include "platform/nativo/guasti.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <typeinfo>
#include <unistd.h>

namespace quillmere::platform::nativo {

namespace {

std::string demangla(const char* nome) {
    int stato = 0;
    char* chiaro = abi::__cxa_demangle(nome, nullptr, nullptr, &stato);
    // A name that cannot be demangled is returned as it came. The buffer comes from malloc, hence
    // the free below, which accepts null.
    std::string risultato = (stato == 0 && chiaro) ? chiaro : nome;
    std::free(chiaro);
    return risultato;
}

// "binario(simbolo+0x12) [0x...]" with the symbol demangled.
std::string riga_frame(const char* grezza) {
    std::string riga(grezza);
    const auto aperta = riga.find('(');
    // The search starts at the parenthesis so that a plus sign in the path is not taken. In
    // "g++x(_Z1fv+0x1)" the positions are 4 and 10, the symbol is "_Z1fv" and the line becomes
    // "g++x(f()+0x1)". With no symbol, as in "(+0x1)", the line stays as it is.
    const auto piu = riga.find('+', aperta == std::string::npos ? 0 : aperta);
    if (aperta != std::string::npos && piu != std::string::npos && piu > aperta + 1) {
        const std::string simbolo = riga.substr(aperta + 1, piu - aperta - 1);
        riga = riga.substr(0, aperta + 1) + demangla(simbolo.c_str()) + riga.substr(piu);
    }
    return riga;
}

// Filled once at installation: a signal handler must not allocate.
std::array<char, 4096> percorso_segnali{};

void scrivi_fd(int fd, const char* testo) {
    std::size_t resto = std::strlen(testo);
    // write may take only part of the text, so the loop goes on from where it stopped. An error
    // ends it silently, as the handler has nowhere to report it.
    while (resto > 0) {
        const ssize_t n = ::write(fd, testo, resto);
        if (n <= 0) {
            return;
        }
        testo += n;
        resto -= static_cast<std::size_t>(n);
    }
}

const char* nome_segnale(int segnale) {
    switch (segnale) {
    case SIGSEGV:
        return "SIGSEGV (accesso non valido alla memoria)";
    case SIGABRT:
        return "SIGABRT (interruzione)";
    case SIGFPE:
        return "SIGFPE (errore aritmetico)";
    case SIGILL:
        return "SIGILL (istruzione non valida)";
    case SIGBUS:
        return "SIGBUS (errore di bus)";
    default:
        return "segnale fatale";
    }
}

// Seconds east of UTC, taken at installation: localtime_r may lock and allocate.
long scarto_utc = 0;

// Writes `valore` with `cifre` digits, zero-padded, at `p`; returns the end.
char* cifre_in(char* p, long valore, int cifre) {
    // Digits are filled from the last to the first, so 7 with two digits gives "07". No terminator
    // is written.
    for (int i = cifre - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + valore % 10);
        valore /= 10;
    }
    return p + cifre;
}

// "%Y-%m-%d %H:%M:%S" of the local time, by hand (days to civil date).
void data_locale(std::array<char, 32>& data) {
    timespec ora{};
    ::clock_gettime(CLOCK_REALTIME, &ora);
    const long long secondi = static_cast<long long>(ora.tv_sec) + scarto_utc;
    long long giorni = secondi / 86400;
    long long nel_giorno = secondi % 86400;
    // Division truncates toward zero: -1 second gives day 0 and remainder -1, corrected here to
    // day -1 and second 86399.
    if (nel_giorno < 0) {
        nel_giorno += 86400;
        --giorni;
    }
    // Moves day zero from 1970-01-01 to 0000-03-01, so that the leap day falls at the end of a
    // year, then splits the days into 400-year eras. Day 0 becomes 719468: era 4, doe 135080, yoe
    // 369, doy 306, mp 10, which gives 1 January 1970.
    giorni += 719468;
    const long long era = (giorni >= 0 ? giorni : giorni - 146096) / 146097;
    const long long doe = giorni - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long giorno = static_cast<long>(doy - (153 * mp + 2) / 5 + 1);
    const long mese = static_cast<long>(mp < 10 ? mp + 3 : mp - 9);
    // Years are counted from March here, so January and February belong to the next calendar year.
    const long anno = static_cast<long>(yoe + era * 400 + (mese <= 2 ? 1 : 0));
    char* p = data.data();
    p = cifre_in(p, anno, 4);
    *p++ = '-';
    p = cifre_in(p, mese, 2);
    *p++ = '-';
    p = cifre_in(p, giorno, 2);
    *p++ = ' ';
    p = cifre_in(p, static_cast<long>(nel_giorno / 3600), 2);
    *p++ = ':';
    p = cifre_in(p, static_cast<long>(nel_giorno / 60 % 60), 2);
    *p++ = ':';
    p = cifre_in(p, static_cast<long>(nel_giorno % 60), 2);
    *p = '\0';
}

// Async-signal-safe only: the fault may have come from inside malloc or a lock it holds.
void gestore_segnale(int segnale) {
    std::array<void*, 64> frame{};
    const int n = ::backtrace(frame.data(), static_cast<int>(frame.size()));
    std::array<char, 32> data{};
    data_locale(data);
    // If no path was stored the name is empty, open fails and the report goes to standard error
    // alone.
    const int fd = ::open(percorso_segnali.data(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    // Without a standard error of its own the report may have got its number.
    const int errore = fd == STDERR_FILENO ? -1 : STDERR_FILENO;
    for (const int uscita : {fd, errore}) {
        if (uscita < 0) {
            continue;
        }
        scrivi_fd(uscita, "\n--- ");
        scrivi_fd(uscita, data.data());
        scrivi_fd(uscita, " ---\nSegnale fatale: ");
        scrivi_fd(uscita, nome_segnale(segnale));
        scrivi_fd(uscita, "\nStack:\n");
        ::backtrace_symbols_fd(frame.data(), n, uscita);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    // The process still ends by the original signal, so its parent sees the true cause.
    std::signal(segnale, SIG_DFL);
    std::raise(segnale);
}

} // namespace

std::string nome_leggibile(const char* nome) {
    return demangla(nome);
}

std::string tipo_eccezione_in_corso() {
    // The type is null when no exception is being handled, and the result is then empty.
    const std::type_info* t = abi::__cxa_current_exception_type();
    return t ? demangla(t->name()) : std::string();
}

std::string testo_frame(const std::vector<void*>& frame) {
    std::string testo;
    // The strings share one malloc block with the array, so a single free releases them. If the
    // call fails, each frame is still listed, as "?".
    char** simboli = ::backtrace_symbols(frame.data(), static_cast<int>(frame.size()));
    for (std::size_t i = 0; i < frame.size(); ++i) {
        testo += "  #" + std::to_string(i) + " " +
                 (simboli ? riga_frame(simboli[i]) : std::string("?")) + "\n";
    }
    std::free(simboli);
    return testo;
}

std::string stack_corrente(int salta) {
    std::array<void*, 64> frame{};
    const int n = ::backtrace(frame.data(), static_cast<int>(frame.size()));
    // The extra 1 drops this function's own frame. With n = 5, salta = 1 starts at frame 2, while
    // salta = 9 is cut to 5 and gives an empty trace.
    const int inizio = std::min(n, salta + 1);
    return testo_frame(std::vector<void*>(frame.begin() + inizio, frame.begin() + n));
}

std::tm ora_locale(std::time_t istante) {
    std::tm locale{};
    localtime_r(&istante, &locale);
    return locale;
}

void lascia_interruzione_predefinita() {
    // From here on an abort no longer passes through gestore_segnale, so it adds no report.
    std::signal(SIGABRT, SIG_DFL);
}

void installa_gestore_guasti(const std::filesystem::path& rapporto) {
    const std::string percorso = rapporto.string();
    // The path must leave room for its terminator; a longer one leaves the buffer untouched.
    if (percorso.size() < percorso_segnali.size()) {
        std::memcpy(percorso_segnali.data(), percorso.c_str(), percorso.size() + 1);
    }
    scarto_utc = ora_locale(std::time(nullptr)).tm_gmtoff;
    // The first backtrace loads the unwinder, which allocates: do it now, not in a handler.
    std::array<void*, 4> prova{};
    ::backtrace(prova.data(), static_cast<int>(prova.size()));
    // An alternate stack lets the handler run after a stack overflow too.
    static std::array<char, 64 * 1024> pila{};
    // The buffer is static because the handler uses it after this function has returned.
    // sigaltstack applies to the calling thread only.
    stack_t alternativa{};
    alternativa.ss_sp = pila.data();
    alternativa.ss_size = pila.size();
    ::sigaltstack(&alternativa, nullptr);
    struct sigaction azione {};
    azione.sa_handler = gestore_segnale;
    sigemptyset(&azione.sa_mask);
    // SA_RESETHAND restores the default action on entry, so a second fault of the same kind inside
    // the handler ends the process instead of looping.
    azione.sa_flags = SA_ONSTACK | SA_RESETHAND;
    for (const int segnale : {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS}) {
        ::sigaction(segnale, &azione, nullptr);
    }
}

} // namespace quillmere::platform::nativo
