/*
 * Writes a report with date, reason and stack when the process dies of an unhandled exception or
 * an abort, to a file and to standard error. Installation prepares the path, the program's address
 * range, two events and a waiting thread, and only then registers the handlers. At a fault the
 * handler fills the shared Guasto record, signals the thread and waits while it formats and
 * writes. The same frame formatting also serves ordinary callers that want a stack as text, and
 * small helpers give readable type names and local time.
 */
#include "platform/nativo/guasti.h"
#include "platform/win32/testo_largo.h"

#include <array>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <typeinfo>
#include <windows.h>

#if defined(__GNUC__)
#include <cstdlib>
#include <cxxabi.h>
#endif

namespace quillmere::platform::nativo {

namespace {

// Everything the handler needs, filled at installation: the handler itself only copies bytes
// and calls the kernel.
std::array<wchar_t, 4096> percorso_rapporto{};
std::array<char, 260> nome_programma{};
// Half-open address range of the program. Both ends are zero until conosci_programma has run, and
// frames then print as bare addresses.
std::uintptr_t base_programma = 0;
std::uintptr_t fine_programma = 0;

// A line being built in a fixed buffer.
class Riga final {
public:
    // Text that does not fit is cut. Stopping one byte short of the zero-filled buffer keeps a
    // final NUL, so dati() also works as a C string.
    Riga& testo(const char* t) {
        while (*t && n_ + 1 < buf_.size()) {
            buf_[n_++] = *t++;
        }
        return *this;
    }
    // Digits come out lowest first in tmp and are then copied backwards. Zeros pad up to minimo:
    // cifre(7, 10, 2) stores '7', then '0', and appends "07". The do-while makes a value of zero
    // print one digit. The digit table limits base to 16.
    Riga& cifre(unsigned long long valore, unsigned base, int minimo) {
        std::array<char, 24> tmp{};
        int k = 0;
        do {
            tmp[k++] = "0123456789abcdef"[valore % base];
            valore /= base;
        } while ((valore != 0 || k < minimo) && k < static_cast<int>(tmp.size()));
        while (k > 0 && n_ + 1 < buf_.size()) {
            buf_[n_++] = tmp[--k];
        }
        return *this;
    }
    Riga& esadecimale(unsigned long long valore) { return testo("0x").cifre(valore, 16, 1); }
    const char* dati() const { return buf_.data(); }
    DWORD lunghezza() const { return static_cast<DWORD>(n_); }

private:
    std::array<char, 512> buf_{};
    std::size_t n_ = 0;
};

void scrivi(HANDLE h, const Riga& riga) {
    DWORD scritti = 0;
    if (h != nullptr && h != INVALID_HANDLE_VALUE) {
        ::WriteFile(h, riga.dati(), riga.lunghezza(), &scritti, nullptr);
    }
}

// "  #3 Quillmere.exe+0x1a2b" inside the program, the bare address elsewhere.
Riga riga_frame(unsigned indice, const void* indirizzo) {
    Riga riga;
    riga.testo("  #").cifre(indice, 10, 1).testo(" ");
    const auto a = reinterpret_cast<std::uintptr_t>(indirizzo);
    // With the program at 0x140000000, the address 0x140001a2b is printed as the program's name
    // and +0x1a2b. Such offsets stay the same when the program is loaded at another address.
    if (a >= base_programma && a < fine_programma) {
        riga.testo(nome_programma.data()).testo("+").esadecimale(a - base_programma);
    } else {
        riga.esadecimale(a);
    }
    riga.testo("\n");
    return riga;
}

Riga riga_data() {
    SYSTEMTIME ora{};
    ::GetLocalTime(&ora);
    Riga riga;
    riga.testo("\n--- ").cifre(ora.wYear, 10, 4).testo("-").cifre(ora.wMonth, 10, 2).testo("-");
    riga.cifre(ora.wDay, 10, 2).testo(" ").cifre(ora.wHour, 10, 2).testo(":");
    riga.cifre(ora.wMinute, 10, 2).testo(":").cifre(ora.wSecond, 10, 2).testo(" ---\n");
    return riga;
}

const char* nome_eccezione(DWORD codice) {
    switch (codice) {
    case EXCEPTION_ACCESS_VIOLATION:
        return "EXCEPTION_ACCESS_VIOLATION (accesso non valido alla memoria)";
    case EXCEPTION_IN_PAGE_ERROR:
        return "EXCEPTION_IN_PAGE_ERROR (accesso non valido alla memoria)";
    case EXCEPTION_STACK_OVERFLOW:
        return "EXCEPTION_STACK_OVERFLOW (stack esaurito)";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
        return "EXCEPTION_INT_DIVIDE_BY_ZERO (errore aritmetico)";
    case EXCEPTION_INT_OVERFLOW:
        return "EXCEPTION_INT_OVERFLOW (errore aritmetico)";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        return "EXCEPTION_FLT_DIVIDE_BY_ZERO (errore aritmetico)";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
        return "EXCEPTION_ILLEGAL_INSTRUCTION (istruzione non valida)";
    default:
        return "eccezione fatale";
    }
}

// What the faulting thread leaves for the writer. It writes nothing itself: after a stack
// overflow it has no room left, so a thread of our own, waiting since installation, does it.
struct Guasto {
    DWORD codice = 0;
    void* indirizzo = nullptr;
    bool interruzione = false;
    // When set, the writer computes the frames from contesto. Otherwise frame and n_frame must
    // already hold a captured trace.
    bool ha_contesto = false;
    CONTEXT contesto{};
    std::array<void*, 62> frame{};
    USHORT n_frame = 0;
};
// Filled by the faulting thread before it signals richiesta_guasto and read by the writer after
// that, so the event orders the access without a lock.
Guasto guasto;
HANDLE richiesta_guasto = nullptr;
HANDLE guasto_scritto = nullptr;
// Goes from 0 to 1 at the first fault and is never reset.
LONG guasto_in_corso = 0;

// The faulting thread's frames, unwound from its registers at the fault.
USHORT frame_dal_contesto(CONTEXT c, std::array<void*, 62>& frame) {
    USHORT n = 0;
#if defined(__x86_64__) || defined(_M_X64)
    // The first frame is the faulting instruction itself. The walk ends at a zero return address
    // or after 62 frames, and since c is a copy, the saved context stays as it was.
    while (n < frame.size() && c.Rip != 0) {
        frame[n++] = reinterpret_cast<void*>(c.Rip);
        DWORD64 base = 0;
        PRUNTIME_FUNCTION funzione = ::RtlLookupFunctionEntry(c.Rip, &base, nullptr);
        if (funzione == nullptr) {
            // A leaf function: the return address is on top of the stack.
            c.Rip = *reinterpret_cast<const DWORD64*>(c.Rsp);
            c.Rsp += 8;
            continue;
        }
        void* dati = nullptr;
        DWORD64 cornice = 0;
        ::RtlVirtualUnwind(UNW_FLAG_NHANDLER, base, c.Rip, funzione, &c, &dati, &cornice, nullptr);
    }
#else
    // Without the x64 unwind tables only the faulting instruction is reported.
    frame[n++] = reinterpret_cast<void*>(c.Eip);
#endif
    return n;
}

Riga riga_motivo() {
    Riga motivo;
    if (guasto.interruzione) {
        return motivo.testo("Segnale fatale: SIGABRT (interruzione)\n");
    }
    motivo.testo("Eccezione fatale: ").testo(nome_eccezione(guasto.codice)).testo(", codice ");
    motivo.esadecimale(guasto.codice).testo(" a ");
    // Reusing riga_frame gives the address the same form as the stack lines, and its newline ends
    // this line too.
    const Riga dove = riga_frame(0, guasto.indirizzo);
    return motivo.testo(dove.dati() + 5); // without "  #0 "
}

void scrivi_voce() {
    if (guasto.ha_contesto) {
        guasto.n_frame = frame_dal_contesto(guasto.contesto, guasto.frame);
    }
    const Riga data = riga_data();
    const Riga motivo = riga_motivo();
    Riga stack;
    stack.testo("Stack:\n");
    // With append access alone, each write lands at the end of the file, so earlier reports are
    // kept.
    HANDLE file = ::CreateFileW(percorso_rapporto.data(), FILE_APPEND_DATA,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    // scrivi skips a null or invalid handle, so a file that cannot be opened or an absent standard
    // error does not stop the other output.
    for (HANDLE uscita : {file, ::GetStdHandle(STD_ERROR_HANDLE)}) {
        scrivi(uscita, data);
        scrivi(uscita, motivo);
        scrivi(uscita, stack);
        for (USHORT i = 0; i < guasto.n_frame; ++i) {
            scrivi(uscita, riga_frame(i, guasto.frame[i]));
        }
    }
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
    }
}

DWORD WINAPI scrittore_guasti(void*) {
    ::WaitForSingleObject(richiesta_guasto, INFINITE);
    scrivi_voce();
    ::SetEvent(guasto_scritto);
    return 0;
}

// One report per process: a second fault while the first is written waits for the end.
void fai_scrivere() {
    if (::InterlockedExchange(&guasto_in_corso, 1) != 0) {
        ::Sleep(INFINITE);
    }
    // Without both events there is no handover, and the faulting thread writes the report itself.
    // With them, the wait below is limited to ten seconds so that a stuck writer cannot keep the
    // process alive.
    if (richiesta_guasto == nullptr || guasto_scritto == nullptr) {
        scrivi_voce();
        return;
    }
    ::SetEvent(richiesta_guasto);
    ::WaitForSingleObject(guasto_scritto, 10000);
}

LONG WINAPI filtro_eccezioni(EXCEPTION_POINTERS* info) {
    if (info != nullptr && info->ExceptionRecord != nullptr) {
        guasto.codice = info->ExceptionRecord->ExceptionCode;
        guasto.indirizzo = info->ExceptionRecord->ExceptionAddress;
    }
    if (info != nullptr && info->ContextRecord != nullptr) {
        guasto.contesto = *info->ContextRecord;
        guasto.ha_contesto = true;
    }
    fai_scrivere();
    // The process ends with the exception's code, as without a handler, but at once: after a
    // stack overflow there is no room to unwind, and no crash dialog comes on top of ours.
    ::TerminateProcess(::GetCurrentProcess(), guasto.codice);
    // Not reached once the process is terminated; the signature needs a value.
    return EXCEPTION_EXECUTE_HANDLER;
}

void gestore_interruzione(int) {
    guasto.interruzione = true;
    // The trace has to be taken here, on the aborting thread: the writer would capture its own
    // stack.
    guasto.n_frame = ::RtlCaptureStackBackTrace(0, static_cast<DWORD>(guasto.frame.size()),
                                                guasto.frame.data(), nullptr);
    fai_scrivere();
    // The C runtime ends the process (code 3) once this returns.
}

std::string demangla(const char* nome) {
#if defined(__GNUC__)
    int stato = 0;
    // The result is allocated with malloc and belongs to the caller, hence the free below, which
    // accepts null. A name that cannot be demangled is returned unchanged.
    char* chiaro = abi::__cxa_demangle(nome, nullptr, nullptr, &stato);
    std::string risultato = (stato == 0 && chiaro) ? chiaro : nome;
    std::free(chiaro);
    return risultato;
#else
    return nome; // already readable
#endif
}

// Where the program lies in memory and its file name, so that frames read as offsets in it.
void conosci_programma() {
    // A non-zero base doubles as the mark that this work is done.
    if (base_programma != 0) {
        return;
    }
    const auto modulo = reinterpret_cast<const unsigned char*>(::GetModuleHandleW(nullptr));
    // The module handle is the address of the loaded image. Its DOS header holds the offset of the
    // NT headers, whose SizeOfImage gives the end of the range.
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(modulo);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(modulo + dos->e_lfanew);
    base_programma = reinterpret_cast<std::uintptr_t>(modulo);
    fine_programma = base_programma + nt->OptionalHeader.SizeOfImage;
    std::wstring proprio(32768, L'\0');
    proprio.resize(
        ::GetModuleFileNameW(nullptr, proprio.data(), static_cast<DWORD>(proprio.size())));
    // Without a separator, npos + 1 wraps to 0 and the whole string is taken.
    const std::string nome = utf8(proprio.substr(proprio.find_last_of(L"\\/") + 1));
    std::strncpy(nome_programma.data(), nome.c_str(), nome_programma.size() - 1);
}

} // namespace

void installa_gestore_guasti(const std::filesystem::path& rapporto) {
    const std::wstring percorso = rapporto.wstring();
    // The strict comparison leaves room for the terminator. A longer path is not copied.
    if (percorso.size() < percorso_rapporto.size()) {
        std::memcpy(percorso_rapporto.data(), percorso.c_str(),
                    (percorso.size() + 1) * sizeof(wchar_t));
    }
    conosci_programma();
    // The events must exist before the thread starts, because it waits on one at once.
    richiesta_guasto = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    guasto_scritto = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (HANDLE scrittore =
            ::CreateThread(nullptr, 256 * 1024, scrittore_guasti, nullptr, 0, nullptr)) {
        ::CloseHandle(scrittore);
    }
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
#if defined(_UCRT) || defined(_MSC_VER)
    // The report is written: no runtime message box or error report on top of it.
    ::_set_abort_behavior(0, _WRITE_ABORT_MSG | _CALL_REPORTFAULT);
#endif
    ::SetUnhandledExceptionFilter(filtro_eccezioni);
    std::signal(SIGABRT, gestore_interruzione);
}

// Affects aborts only: the exception filter stays installed.
void lascia_interruzione_predefinita() {
    std::signal(SIGABRT, SIG_DFL);
}

std::string testo_frame(const std::vector<void*>& frame) {
    // Lets this work even when no fault handler was installed.
    conosci_programma();
    std::string testo;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const Riga riga = riga_frame(static_cast<unsigned>(i), frame[i]);
        testo.append(riga.dati(), riga.lunghezza());
    }
    return testo;
}

// The extra 1 skips this function's own frame, so salta = 0 starts at the caller. At most 62
// frames are returned.
std::string stack_corrente(int salta) {
    std::array<void*, 62> frame{};
    const USHORT n = ::RtlCaptureStackBackTrace(
        static_cast<DWORD>(salta + 1), static_cast<DWORD>(frame.size()), frame.data(), nullptr);
    return testo_frame(std::vector<void*>(frame.begin(), frame.begin() + n));
}

std::string nome_leggibile(const char* nome) {
    return demangla(nome);
}

// Gives a name only while an exception is being handled, and only with the GNU C++ runtime
// interface; otherwise the string is empty.
std::string tipo_eccezione_in_corso() {
#if defined(__GNUC__)
    const std::type_info* t = abi::__cxa_current_exception_type();
    return t ? demangla(t->name()) : std::string();
#else
    return {};
#endif
}

std::tm ora_locale(std::time_t istante) {
    std::tm locale{};
    ::localtime_s(&locale, &istante);
    return locale;
}

} // namespace quillmere::platform::nativo
