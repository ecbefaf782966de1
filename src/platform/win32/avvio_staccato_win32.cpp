/*
 * Starts a script detached from this process, and can also end this process at once.
 * avvia_script_staccato tries two shell calls and then cmd's start, stopping at the first that
 * succeeds. An empty result means success; otherwise it describes the thread's last error, which
 * has to be read before another call replaces it.
 */
#include "platform/nativo/avvio_staccato.h"
#include "platform/win32/testo_largo.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// windows.h first: shellapi.h needs its types.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

namespace quillmere::platform::nativo {

namespace {

std::string ultimo_errore() {
    const DWORD codice = GetLastError();
    wchar_t* testo = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER stores the address of a new buffer in testo, hence the cast
    // and the LocalFree below. If no message is found, the text is the bare code, such as "errore
    // 5".
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, codice, 0, reinterpret_cast<LPWSTR>(&testo), 0, nullptr);
    std::string risultato = "errore " + std::to_string(codice);
    if (n > 0 && testo) {
        risultato = utf8(std::wstring_view(testo, n));
        while (!risultato.empty() && (risultato.back() == '\n' || risultato.back() == '\r')) {
            risultato.pop_back();
        }
    }
    if (testo) {
        LocalFree(testo);
    }
    return risultato;
}

// As Explorer on a double click: the shell's default verb.
bool apri_con_shell(const std::wstring& script, const std::wstring& cartella) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // SEE_MASK_NOASYNC completes the launch before returning, so the caller may exit right
    // afterwards. The other flag suppresses error dialogs.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpFile = script.c_str();
    info.lpDirectory = cartella.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info) != FALSE;
}

bool apri_con_verbo(const std::wstring& script, const std::wstring& cartella) {
    const auto esito = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", script.c_str(), nullptr, cartella.c_str(), SW_SHOWNORMAL));
    // The returned value is not a real handle: above 32 means success, anything else is an error
    // code.
    return esito > 32;
}

bool avvia_con_start(const std::wstring& script, const std::wstring& cartella) {
    // start takes its first quoted argument as the window title, so an empty one precedes the
    // path. Without it, a quoted script path would be taken as the title.
    std::wstring riga = L"cmd.exe /c start \"\" /min \"" + script + L"\"";
    STARTUPINFOW avvio{};
    avvio.cb = sizeof avvio;
    PROCESS_INFORMATION processo{};
    // CreateProcessW may modify the command line, so it needs a writable buffer.
    if (!CreateProcessW(nullptr, riga.data(), nullptr, nullptr, FALSE,
                        CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP, nullptr, cartella.c_str(),
                        &avvio, &processo)) {
        return false;
    }
    // Closing these handles does not end the child; it only gives up this process's references.
    CloseHandle(processo.hThread);
    CloseHandle(processo.hProcess);
    return true;
}

} // namespace

std::string avvia_script_staccato(const std::filesystem::path& script) {
    // The script is started from its own folder, where a relative path would no longer resolve.
    const std::filesystem::path assoluto = std::filesystem::absolute(script);
    const std::wstring percorso = assoluto.wstring();
    const std::wstring cartella = assoluto.parent_path().wstring();
    if (apri_con_shell(percorso, cartella) || apri_con_verbo(percorso, cartella) ||
        avvia_con_start(percorso, cartella)) {
        return {};
    }
    return ultimo_errore();
}

void termina_subito(int codice) {
    // TerminateProcess skips the C runtime's exit work, so buffered output has to be flushed
    // first.
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(codice));
    std::_Exit(codice);
}

} // namespace quillmere::platform::nativo
