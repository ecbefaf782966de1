/*
 * Starts the helper with CreateProcessW from one quoted command line and keeps the process handle
 * for the later calls. The handle stays open until the exit code has been read, so waiting alone
 * leaves the process known to the system. The destructor terminates and collects a child that was
 * not collected before.
 */
#include "figlio.h"
#include "platform/win32/testo_largo.h"

#include <stdexcept>
#include <windows.h>

namespace quillmere::test {

using platform::nativo::largo;
using platform::nativo::utf8;

namespace {

std::wstring tra_virgolette(const std::wstring& a) {
    return L"\"" + a + L"\"";
}

} // namespace

Figlio::Figlio(const std::vector<std::string>& argomenti, SenzaFlussi senza) {
    std::wstring riga = tra_virgolette(largo(programma_figlio()));
    for (const auto& a : argomenti) {
        riga += L" " + tra_virgolette(largo(a));
    }
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    // Handles named in STARTUPINFOW reach the child only with inheritance on, so it is switched on
    // just when a stream is withheld.
    const bool eredita = senza.uscita || senza.errore;
    if (eredita) {
        // As a program opened from Explorer: no handle where the stream would be.
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = senza.uscita ? nullptr : ::GetStdHandle(STD_OUTPUT_HANDLE);
        si.hStdError = senza.errore ? nullptr : ::GetStdHandle(STD_ERROR_HANDLE);
    }
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer.
    if (!::CreateProcessW(nullptr, riga.data(), nullptr, nullptr, eredita, 0, nullptr, nullptr, &si,
                          &pi)) {
        throw std::runtime_error("CreateProcess non riuscita");
    }
    ::CloseHandle(pi.hThread);
    pid_ = pi.dwProcessId;
    maniglia_ = reinterpret_cast<std::intptr_t>(pi.hProcess);
}

Figlio::~Figlio() {
    if (!raccolto_) {
        ::TerminateProcess(reinterpret_cast<HANDLE>(maniglia_), 1);
        raccogli();
    }
}

void Figlio::aspetta_fine() {
    ::WaitForSingleObject(reinterpret_cast<HANDLE>(maniglia_), INFINITE);
}

int Figlio::raccogli() {
    HANDLE h = reinterpret_cast<HANDLE>(maniglia_);
    ::WaitForSingleObject(h, INFINITE);
    DWORD codice = 0;
    ::GetExitCodeProcess(h, &codice);
    ::CloseHandle(h);
    raccolto_ = true;
    return static_cast<int>(codice);
}

std::string programma_figlio() {
    std::wstring proprio(MAX_PATH * 4, L'\0');
    proprio.resize(
        ::GetModuleFileNameW(nullptr, proprio.data(), static_cast<DWORD>(proprio.size())));
    // Cuts after the last separator: C:\t\prova.exe gives C:\t\. Without a separator npos + 1 is 0
    // and the prefix is empty.
    return utf8(proprio.substr(0, proprio.find_last_of(L"\\/") + 1)) + "nativo_figlio.exe";
}

} // namespace quillmere::test
